/*
 * Paints one timed calendar event as a tinted rounded block and works out the text that goes with
 * it. labelLayout decides from the block's drawn height which of the title, time range and place
 * fit. paint fills the body with the calendar's tint, then draws the title (wrapped to two rows
 * when tall enough), the caller's preformatted time range and the place from top to bottom, all
 * clipped to the block. place, timeRange, tooltip, openableLink and tint give the text, link and
 * colour for the block.
 */
#include "mainwindow/timeline/calendar_event_block_view.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

#include "core/activity_segment.h"
#include "core/context_presentation.h"
#include "shell/kit/bidi_isolate.h"
#include "shell/kit/colors.h"
#include "shell/kit/formatting.h"
#include "shell/kit/qt_text.h"
#include "core/url_components.h"
#include "mainwindow/timeline/timeline_shapes.h"

namespace kelto::CalendarEventBlockView {
namespace {

// Up to `lines` lines of the text wrapped into the width, the last one elided; returns the
// height used.
double drawWrapped(QPainter& painter, const QFont& font, const QColor& color, const QString& text,
                   QPointF topLeft, double width, int lines) {
    const QFontMetricsF fm(font);
    const QRectF first(topLeft, QSizeF(width, fm.height()));
    // Text that fits on one row, or a single allowed row, takes the simple path: one font-height
    // row elided on the right.
    if (lines <= 1 || fm.horizontalAdvance(text) <= width) {
        drawTextLine(painter, font, color, first, text, Qt::ElideRight);
        return fm.height();
    }
    // Only the first line is laid out at the width. Its textLength marks the break, and the rest,
    // trimmed of the space the break leaves, goes on one more elided row, so even lines = 3 draws
    // only two rows.
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(width);
    layout.endLayout();
    drawTextLine(painter, font, color, first, text.left(line.textLength()), Qt::ElideRight);
    drawTextLine(painter, font, color, first.translated(0, fm.height()),
                 text.mid(line.textLength()).trimmed(), Qt::ElideRight);
    return 2 * fm.height();
}

}  // namespace

LabelLayout labelLayout(double height, bool hasPlace) {
    LabelLayout layout;
    // Example: a 36-point block is visible with one title line, shows the time (34 and up) with a
    // 3-point inset, and shows no place (below 50).
    layout.visible = height >= 16;
    if (!layout.visible) return layout;
    layout.titleLines = height >= 40 ? 2 : 1;
    layout.showsTime = height >= 34;
    layout.showsPlace = height >= 50 && hasPlace;
    layout.topInset = height >= 34 ? 3 : 1;
    return layout;
}

std::optional<std::string> place(const CalendarEvent& event) {
    // A set location wins over the address, even an empty one. Otherwise the address must parse
    // and have a non-empty host, so an address without a host gives no place.
    if (event.location) return event.location;
    if (!event.url) return std::nullopt;
    auto url = URLComponents::parse(*event.url);
    if (!url || url->host.empty()) return std::nullopt;
    return url->host;
}

QString timeRange(const CalendarEvent& event, const Calendar& calendar) {
    // The en dash joins the two times with no spaces.
    return kit::format::shortTime(event.start, calendar) + u'\u2013' +
           kit::format::shortTime(event.end, calendar);
}

QString tooltip(const CalendarEvent& event, const Calendar& calendar) {
    QString text = kit::isolated(event.title, kit::kJoinedFieldLimit) + ", " + timeRange(event, calendar);
    if (event.location) text += ", " + kit::isolated(*event.location, kit::kJoinedFieldLimit);
    return text;
}

std::optional<std::string> openableLink(const CalendarEvent& event) {
    // The address is returned only when ContextPresentation::canOpen accepts it as a url context;
    // any other address gives none.
    if (!event.url || !ContextPresentation::canOpen(ContextType::url, *event.url)) {
        return std::nullopt;
    }
    return event.url;
}

QColor tint(const std::optional<std::string>& colorHex, const TimelineStyle& style) {
    // A missing hex gives gray, and a present one falls back to gray through colorFromHex's second
    // argument.
    if (!colorHex) return style.gray;
    return kit::colorFromHex(*colorHex, style.gray);
}

void paint(QPainter& painter, const QRectF& rect, const CalendarEvent& event,
           const QString& timeRange, const TimelineStyle& style) {
    // save and restore bracket the antialiasing hint and the clip set below, so the caller's
    // painter state comes back unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The body is filled even when no text fits.
    TimelineShapes::paintTintedBody(painter, rect, tint(event.colorHex, style), 0.22);
    const auto eventPlace = place(event);
    const LabelLayout layout = labelLayout(rect.height(), eventPlace.has_value());
    if (layout.visible) {
        // Intersects with any clip the caller already set, so a long title cannot draw outside the
        // block.
        painter.setClipRect(rect, Qt::IntersectClip);
        // The text area is 8 points in from the left, 4 from the right and topInset from the top.
        // The bottom is left to the clip.
        const QRectF area = rect.adjusted(8, layout.topInset, -4, 0);
        double y = area.top();
        // y moves down by the rows the title used plus 1 point. A 40-point block whose title wraps
        // uses two rows, and the time sits below both.
        y += drawWrapped(painter, style.captionSemibold, style.text, oneLine(event.title),
                         {area.left(), y}, area.width(), layout.titleLines) + 1;
        const double lineHeight = QFontMetricsF(style.caption).height();
        if (layout.showsTime) {
            drawTextLine(painter, style.caption, style.secondary,
                         QRectF(area.left(), y, area.width(), lineHeight), timeRange,
                         Qt::ElideRight);
            y += lineHeight + 1;
        }
        // showsPlace implies eventPlace has a value, because labelLayout sets it only when
        // hasPlace was true. ElideMiddle keeps both ends of the place.
        if (layout.showsPlace) {
            drawTextLine(painter, style.caption, style.secondary,
                         QRectF(area.left(), y, area.width(), lineHeight), oneLine(*eventPlace),
                         Qt::ElideMiddle);
        }
    }
    painter.restore();
}

}  // namespace kelto::CalendarEventBlockView
