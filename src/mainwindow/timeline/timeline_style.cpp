/*
 * Derives the timeline's fonts and colors from the given palette on every call to from(); nothing
 * is cached between calls.
 */
#include "mainwindow/timeline/timeline_style.h"

#include "shell/kit/colors.h"
#include "shell/kit/qt_text.h"
#include "shell/kit/text_style.h"

namespace kelto {

TimelineStyle TimelineStyle::from(const QPalette& palette) {
    TimelineStyle s;
    s.caption = kit::font(kit::TextStyle::caption);
    s.captionSemibold = kit::font(kit::TextStyle::caption, kit::Weight::semibold);
    s.captionDigits = kit::monospacedDigits(s.caption);
    s.caption2 = kit::font(kit::TextStyle::caption2);
    s.caption2Digits = kit::monospacedDigits(s.caption2);
    s.text = palette.color(QPalette::WindowText);
    // Secondary text takes the palette's placeholder color.
    s.secondary = palette.color(QPalette::PlaceholderText);
    s.accent = palette.color(QPalette::Highlight);
    s.gray = kit::namedColor(kit::NamedColor::gray, palette);
    s.red = kit::namedColor(kit::NamedColor::red, palette);
    s.quaternaryFill = kit::quaternaryFill(palette);
    return s;
}

// Forwards to kit::faded.
QColor TimelineStyle::faded(QColor color, double opacity) {
    return kit::faded(color, opacity);
}

}  // namespace kelto
