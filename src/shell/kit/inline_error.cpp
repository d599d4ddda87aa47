/*
 * A wrapped, selectable plain-text label in the palette's named red, shown only while it has text.
 */
#include "shell/kit/inline_error.h"

#include <QEvent>

#include "shell/kit/colors.h"
#include "shell/kit/text_style.h"

namespace kelto::kit {

InlineError::InlineError(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setTextStyle(this, TextStyle::callout);
    applyColor();
    hide();
}

void InlineError::setError(const QString& text) {
    setText(text);
    setAccessibleName(text);
    setVisible(!text.isEmpty());
}

void InlineError::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // setPalette in applyColor raises another PaletteChange; the early return when the red is
    // already set ends that loop.
    if (event->type() == QEvent::PaletteChange) applyColor();
}

void InlineError::applyColor() {
    const QColor red = namedColor(NamedColor::red, palette());
    if (palette().color(QPalette::WindowText) == red) return;
    QPalette shaded = palette();
    shaded.setColor(QPalette::WindowText, red);
    setPalette(shaded);
}

}  // namespace kelto::kit
