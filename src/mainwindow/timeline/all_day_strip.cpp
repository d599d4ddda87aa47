/*
 * Lays out and paints the all-day strip: a right-aligned "All day" caption up to the axis width,
 * then a sideways row of rounded chips, each a tinted dot and a one-line title. The same chipWidth
 * serves both painting and contentWidth, so the scroll range the widget computes matches what is
 * drawn. Painting clips to the chips' area and skips chips scrolled out of it.
 */
#include "mainwindow/timeline/all_day_strip.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

#include "mainwindow/timeline/calendar_event_block_view.h"
#include "shell/kit/localization.h"

namespace kelto::AllDayStrip {
namespace {

constexpr double kSpacing = 6;
constexpr double kInset = 6;
constexpr double kTrailingInset = 16;
constexpr double kDot = 7;
constexpr double kChipPadding = 8;
// Chips show titles on one line; a very long one stops at this width.
constexpr double kLongestTitle = 320;

// A chip is as tall as the larger of the dot and a caption line, plus 3 points above and below.
double chipHeight(const TimelineStyle& style) {
    return std::max(kDot, QFontMetricsF(style.caption).height()) + 6;
}

double titleWidth(const CalendarEvent& e, const TimelineStyle& style) {
    return std::min(kLongestTitle, QFontMetricsF(style.caption).horizontalAdvance(oneLine(e.title)));
}

// Padding, dot, a 5-point gap, title, padding: a 100-point title gives 8 + 7 + 5 + 100 + 8 = 128.
double chipWidth(const CalendarEvent& e, const TimelineStyle& style) {
    return kChipPadding + kDot + 5 + titleWidth(e, style) + kChipPadding;
}

}  // namespace

// The chip's height plus the 6-point inset that paint removes above and below.
double height(const TimelineStyle& style) { return chipHeight(style) + 12; }

double captionWidth(const TimelineStyle& style) {
    return QFontMetricsF(style.caption2).horizontalAdvance(kit::L("All day"));
}

// Removes the trailing inset, the caption column and the gap before the first chip; a narrow strip
// can give a negative width.
double chipsWidth(double width, double axisWidth) {
    return width - kTrailingInset - axisWidth - kSpacing;
}

double contentWidth(const std::vector<CalendarEvent>& events, const TimelineStyle& style) {
    double width = 0;
    for (const auto& e : events) width += chipWidth(e, style) + kSpacing;
    // Each chip adds its trailing gap and the last gap is taken off: two 128-point chips give 2 ×
    // 134 − 6 = 262, and no events give 0.
    return std::max(0.0, width - kSpacing);
}

void paint(QPainter& painter, const QRectF& rect, const std::vector<CalendarEvent>& events,
           double scroll, double axisWidth, const TimelineStyle& style) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF inner = rect.adjusted(kInset, kInset, -kTrailingInset, -kInset);
    // The caption spans from the inner left edge to the axis end, or nothing when the axis is
    // narrower than the inset.
    const double labelWidth = std::max(0.0, rect.left() + axisWidth - inner.left());
    drawTextLine(painter, style.caption2, style.secondary,
                 QRectF(inner.left(), inner.top(), labelWidth, inner.height()), kit::L("All day"),
                 Qt::ElideRight, Qt::AlignRight);

    const QRectF chips(rect.left() + axisWidth + kSpacing, inner.top(),
                       chipsWidth(rect.width(), axisWidth), inner.height());
    // Keeps scrolled chips out of the caption's column and the trailing inset.
    painter.setClipRect(chips, Qt::IntersectClip);
    const double h = chipHeight(style);
    const double top = chips.top() + (chips.height() - h) / 2;
    const QFontMetricsF fm(style.caption);
    painter.setFont(style.caption);
    // Chips start at the row's left edge, shifted left by the scroll offset.
    double x = chips.left() - scroll;
    for (const auto& e : events) {
        const double w = chipWidth(e, style);
        // Chips run left to right, so once one starts past the right edge, none after it can show.
        if (x > chips.right()) break;
        // A chip wholly left of the row is skipped, but x still advances past it.
        if (x + w >= chips.left()) {
            const QRectF chip(x, top, w, h);
            painter.setPen(Qt::NoPen);
            painter.setBrush(style.quaternaryFill);
            painter.drawRoundedRect(chip, h / 2, h / 2);
            painter.setBrush(CalendarEventBlockView::tint(e.colorHex, style));
            painter.drawEllipse(QRectF(x + kChipPadding, top + (h - kDot) / 2, kDot, kDot));
            painter.setPen(style.text);
            const double textLeft = x + kChipPadding + kDot + 5;
            // Drawn at the capped width and elided, so a title longer than kLongestTitle ends in
            // an ellipsis.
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
