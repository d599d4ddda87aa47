#include "mainwindow/timeline/hour_axis.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "shell/kit/formatting.h"

namespace kelto::HourAxis {

std::vector<Date> hours(DateInterval range) {
    std::vector<Date> out;
    const double duration = range.duration();
    if (!std::isfinite(duration)) return out;
    for (int k = 0; k * 3600.0 <= duration; ++k) out.push_back(range.start + k * 3600.0);
    return out;
}

void paint(QPainter& painter, const QRectF& rect, DateInterval range, double hourHeight,
           const TimelineStyle& style, const Calendar& calendar) {
    painter.save();
    painter.setFont(style.caption2Digits);
    painter.setPen(style.secondary);
    const double lineHeight = QFontMetricsF(style.caption2Digits).height();
    for (Date hour : hours(range)) {
        const double y = rect.top() + secondsBetween(range.start, hour) / 3600 * hourHeight - 6;
        const QRectF box(rect.left(), y, rect.width() - 8, lineHeight);
        painter.drawText(box, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine,
                         kit::format::shortTime(hour, calendar));
    }
    painter.restore();
}

}  // namespace kelto::HourAxis
