#include "mainwindow/timeline/calendar_event_block_view.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

#include "core/activity_segment.h"
#include "core/context_presentation.h"
#include "shell/kit/formatting.h"
#include "shell/kit/qt_text.h"
#include "core/url_components.h"
#include "mainwindow/timeline/timeline_shapes.h"

namespace kelto::CalendarEventBlockView {
namespace {

// Up to `lines` lines of the text wrapped into the width, the last one elided; returns the
// height used.
double drawWrapped(QPainter& painter, const QFont& font, const QString& text, QPointF topLeft,
                   double width, int lines) {
    const QFontMetricsF fm(font);
    painter.setFont(font);
    if (lines <= 1 || fm.horizontalAdvance(text) <= width) {
        painter.drawText(QRectF(topLeft, QSizeF(width, fm.height())),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         fm.elidedText(text, Qt::ElideRight, width));
        return fm.height();
    }
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    first.setLineWidth(width);
    layout.endLayout();
    const QString head = text.left(first.textLength());
    const QString rest = text.mid(first.textLength()).trimmed();
    painter.drawText(QRectF(topLeft, QSizeF(width, fm.height())),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, head);
    painter.drawText(QRectF(topLeft + QPointF(0, fm.height()), QSizeF(width, fm.height())),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     fm.elidedText(rest, Qt::ElideRight, width));
    return 2 * fm.height();
}

}  // namespace

LabelLayout labelLayout(double height, bool hasPlace) {
    LabelLayout layout;
    layout.visible = height >= 16;
    if (!layout.visible) return layout;
    layout.titleLines = height >= 40 ? 2 : 1;
    layout.showsTime = height >= 34;
    layout.showsPlace = height >= 50 && hasPlace;
    layout.topInset = height >= 34 ? 3 : 1;
    return layout;
}

std::optional<std::string> place(const CalendarEvent& event) {
    if (event.location) return event.location;
    if (!event.url) return std::nullopt;
    auto url = URLComponents::parse(*event.url);
    if (!url || url->host.empty()) return std::nullopt;
    return url->host;
}

QString timeRange(const CalendarEvent& event, const Calendar& calendar) {
    return kit::format::shortTime(event.start, calendar) + u'\u2013' +
           kit::format::shortTime(event.end, calendar);
}

QString tooltip(const CalendarEvent& event, const Calendar& calendar) {
    QString text = kit::qtext(event.title) + ", " + timeRange(event, calendar);
    if (event.location) text += ", " + kit::qtext(*event.location);
    return text;
}

std::optional<std::string> openableLink(const CalendarEvent& event) {
    if (!event.url || !ContextPresentation::canOpen(ContextType::url, *event.url)) {
        return std::nullopt;
    }
    return event.url;
}

QColor tint(const std::optional<std::string>& colorHex, const TimelineStyle& style) {
    if (!colorHex) return style.gray;
    return TimelineStyle::colorFromHex(*colorHex).value_or(style.gray);
}

void paint(QPainter& painter, const QRectF& rect, const CalendarEvent& event,
           const TimelineStyle& style, const Calendar& calendar) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    TimelineShapes::paintTintedBody(painter, rect, tint(event.colorHex, style), 0.22);
    const auto eventPlace = place(event);
    const LabelLayout layout = labelLayout(rect.height(), eventPlace.has_value());
    if (layout.visible) {
        painter.setClipRect(rect, Qt::IntersectClip);
        const QRectF area = rect.adjusted(8, layout.topInset, -4, 0);
        double y = area.top();
        painter.setPen(style.text);
        y += drawWrapped(painter, style.captionSemibold, oneLine(event.title), {area.left(), y},
                         area.width(), layout.titleLines) + 1;
        const QFontMetricsF fm(style.caption);
        painter.setFont(style.caption);
        painter.setPen(style.secondary);
        if (layout.showsTime) {
            painter.drawText(QRectF(area.left(), y, area.width(), fm.height()),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             fm.elidedText(timeRange(event, calendar), Qt::ElideRight, area.width()));
            y += fm.height() + 1;
        }
        if (layout.showsPlace) {
            painter.drawText(QRectF(area.left(), y, area.width(), fm.height()),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             fm.elidedText(oneLine(*eventPlace), Qt::ElideMiddle, area.width()));
        }
    }
    painter.restore();
}

}  // namespace kelto::CalendarEventBlockView
