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

std::vector<QString> labels(DateInterval range, const Calendar& calendar) {
    std::vector<QString> out;
    for (Date hour : hours(range)) out.push_back(kit::format::shortTime(hour, calendar));
    return out;
}

void paint(QPainter& painter, const QRectF& rect, const std::vector<QString>& labels,
           double hourHeight, const TimelineStyle& style) {
    painter.save();
    const double lineHeight = QFontMetricsF(style.caption2Digits).height();
    for (std::size_t k = 0; k < labels.size(); ++k) {
        const double y = rect.top() + static_cast<double>(k) * hourHeight - 6;
        drawTextLine(painter, style.caption2Digits, style.secondary,
                     QRectF(rect.left(), y, rect.width() - 8, lineHeight), labels[k], Qt::ElideNone,
                     Qt::AlignRight);
    }
    painter.restore();
}

}  // namespace kelto::HourAxis
