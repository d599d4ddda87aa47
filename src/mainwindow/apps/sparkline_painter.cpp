/*
 * Picks a sparkline's colour from the palette, then fills each bar that Sparkline::bars lays out
 * for the trend, moving it from box-local coordinates to the box's place on the painter.
 */
#include "mainwindow/apps/sparkline_painter.h"

#include <QPainter>
#include <QPalette>

#include "mainwindow/apps/app_usage_row.h"

namespace kelto {

QColor sparklineColor(const QPalette& palette, bool selected) {
    return palette.color(selected ? QPalette::HighlightedText : QPalette::Highlight);
}

void paintSparkline(QPainter& painter, const QRect& box, const std::vector<TrendBucket>& buckets,
                    CalendarUnit unit, const Calendar& calendar, Date now, const QColor& color) {
    QColor fill = color;
    fill.setAlphaF(0.7f);
    // save/restore hands the caller back its pen, brush and antialiasing once the bars are drawn.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    for (const QRectF& bar : Sparkline::bars(buckets, unit, calendar, now, box.size())) {
        painter.drawRect(bar.translated(box.topLeft()));
    }
    painter.restore();
}

}  // namespace kelto
