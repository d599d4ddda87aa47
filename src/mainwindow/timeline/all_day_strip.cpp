#include "mainwindow/timeline/all_day_strip.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

#include "mainwindow/timeline/calendar_event_block_view.h"
#include "shell/kit/localization.h"

namespace kelto::AllDayStrip {
namespace {

constexpr double kLabelWidth = 50;
constexpr double kSpacing = 6;
constexpr double kDot = 7;
constexpr double kChipPadding = 8;
// Chips show titles on one line; a very long one stops at this width.
constexpr double kLongestTitle = 320;

double chipHeight(const TimelineStyle& style) {
    return std::max(kDot, QFontMetricsF(style.caption).height()) + 6;
}

double titleWidth(const CalendarEvent& e, const TimelineStyle& style) {
    return std::min(kLongestTitle, QFontMetricsF(style.caption).horizontalAdvance(oneLine(e.title)));
}

double chipWidth(const CalendarEvent& e, const TimelineStyle& style) {
    return kChipPadding + kDot + 5 + titleWidth(e, style) + kChipPadding;
}

}  // namespace

double height(const TimelineStyle& style) { return chipHeight(style) + 12; }

double contentWidth(const std::vector<CalendarEvent>& events, const TimelineStyle& style) {
    double width = 0;
    for (const auto& e : events) width += chipWidth(e, style) + kSpacing;
    return std::max(0.0, width - kSpacing);
}

void paint(QPainter& painter, const QRectF& rect, const std::vector<CalendarEvent>& events,
           double scroll, const TimelineStyle& style) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF inner = rect.adjusted(6, 6, -16, -6);
    painter.setFont(style.caption2);
    painter.setPen(style.secondary);
    painter.drawText(QRectF(inner.left(), inner.top(), kLabelWidth, inner.height()),
                     Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, kit::L("All day"));

    const QRectF chips(inner.left() + kLabelWidth + kSpacing, inner.top(),
                       inner.width() - kLabelWidth - kSpacing, inner.height());
    painter.setClipRect(chips, Qt::IntersectClip);
    const double h = chipHeight(style);
    const double top = chips.top() + (chips.height() - h) / 2;
    const QFontMetricsF fm(style.caption);
    painter.setFont(style.caption);
    double x = chips.left() - scroll;
    for (const auto& e : events) {
        const double w = chipWidth(e, style);
        if (x > chips.right()) break;
        if (x + w >= chips.left()) {
            const QRectF chip(x, top, w, h);
            painter.setPen(Qt::NoPen);
            painter.setBrush(style.quaternaryFill);
            painter.drawRoundedRect(chip, h / 2, h / 2);
            painter.setBrush(CalendarEventBlockView::tint(e.colorHex, style));
            painter.drawEllipse(QRectF(x + kChipPadding, top + (h - kDot) / 2, kDot, kDot));
            painter.setPen(style.text);
            const double textLeft = x + kChipPadding + kDot + 5;
            const double textWidth = titleWidth(e, style);
            painter.drawText(QRectF(textLeft, top, textWidth, h),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             fm.elidedText(oneLine(e.title), Qt::ElideRight, textWidth));
        }
        x += w + kSpacing;
    }
    painter.restore();
}

}  // namespace kelto::AllDayStrip
