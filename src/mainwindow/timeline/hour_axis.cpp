/*
 * Computes and paints the time labels beside the timeline lanes. labelStep picks how finely to
 * label at a zoom, ticks and hours list the tick times of a range, labels formats the hourly ones,
 * and width sizes the axis to its widest label or the all-day caption. The first paint draws only
 * the labels near the exposed rows, asking LabelOf for each one as it is drawn. The second paints
 * a ready vector of hourly labels with an unbounded exposed area.
 */
#include "mainwindow/timeline/hour_axis.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "mainwindow/timeline/all_day_strip.h"
#include "shell/kit/formatting.h"

namespace kelto::HourAxis {

int labelStep(double hourHeight, double minimumSpacing) {
    // The steps run coarsest first, so the last one that fits is the finest. At 100 points per
    // hour, 30 gives 50 ≥ 40 and 15 gives only 25, so 30 is chosen. When even 60 falls short, 60
    // stays.
    int chosen = kLabelSteps.front();
    for (int step : kLabelSteps) {
        if (hourHeight * step / 60 >= minimumSpacing) chosen = step;
    }
    return chosen;
}

std::vector<Date> ticks(DateInterval range, int stepMinutes) {
    std::vector<Date> out;
    const double duration = range.duration();
    // A step below one minute is raised to one so the loop always advances. A non-finite duration
    // yields no ticks.
    const double step = 60.0 * std::max(stepMinutes, 1);
    if (!std::isfinite(duration)) return out;
    // <= keeps the end itself: a 2-hour range at 60 minutes gives 3 ticks.
    for (int k = 0; k * step <= duration; ++k) out.push_back(range.start + k * step);
    return out;
}

std::vector<Date> hours(DateInterval range) { return ticks(range, 60); }

std::vector<QString> labels(DateInterval range, const Calendar& calendar) {
    std::vector<QString> out;
    for (Date hour : hours(range)) out.push_back(kit::format::shortTime(hour, calendar));
    return out;
}

double width(const std::vector<QString>& labels, const TimelineStyle& style) {
    const QFontMetricsF digits(style.caption2Digits);
    // Starts from the all-day caption's width so the axis holds it too.
    double widest = AllDayStrip::captionWidth(style);
    for (const QString& label : labels) widest = std::max(widest, digits.horizontalAdvance(label));
    // Labels 50 wide give ceil(4 + 50 + 8) = 62; labels 30 wide give 42, which is raised to the 56
    // minimum.
    return std::max(kMinimumWidth, std::ceil(kLeadingGap + widest + kTrailingGap));
}

std::vector<QString> widthSamples(Date start, const Calendar& calendar) {
    // Digits are of one width, so the hours (one or two digits, before and after noon) are
    // the whole variety; a finer step only changes the minutes.
    std::vector<QString> out;
    for (int hour = 0; hour < 24; ++hour)
        out.push_back(kit::format::shortTime(start + hour * 3600.0, calendar));
    return out;
}

void paint(QPainter& painter, const QRectF& rect, std::size_t count, const LabelOf& label,
           double spacing, const TimelineStyle& style, const QRectF& exposed) {
    // Nothing is drawn for no ticks, or for a spacing that is zero, negative or NaN. The negated
    // comparison also rejects NaN.
    if (count == 0 || !(spacing > 0)) return;
    painter.save();
    const double lineHeight = QFontMetricsF(style.caption2Digits).height();
    // Only the ticks whose label can reach the exposed rows.
    const double from = std::floor((exposed.top() - lineHeight - rect.top()) / spacing);
    const double to = std::ceil((exposed.bottom() + 6 - rect.top()) / spacing);
    const auto first = static_cast<std::size_t>(std::max(0.0, from));
    // Clamping to count - 1 keeps last on a real tick, and k < count guards the loop as well.
    const auto last = static_cast<std::size_t>(std::clamp(to, 0.0, count - 1.0));
    for (std::size_t k = first; k <= last && k < count; ++k) {
        const double y = rect.top() + static_cast<double>(k) * spacing - 6;
        drawTextLine(painter, style.caption2Digits, style.secondary,
                     QRectF(rect.left(), y, rect.width() - kTrailingGap, lineHeight), label(k),
                     Qt::ElideRight,
                     Qt::AlignRight);
    }
    painter.restore();
}

void paint(QPainter& painter, const QRectF& rect, const std::vector<QString>& labels,
           double hourHeight, const TimelineStyle& style) {
    // The exposed area spans ±1e9 points, so every label is drawn at hourHeight spacing.
    paint(painter, rect, labels.size(), [&](std::size_t k) { return labels[k]; }, hourHeight,
          style, QRectF(rect.left(), -1e9, rect.width(), 2e9));
}

}  // namespace kelto::HourAxis
