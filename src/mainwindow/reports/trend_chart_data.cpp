/*
 * Turns a period's trend buckets into bar and table data. The peak bucket picks a duration scale,
 * and bar heights are divided by its divisor while the table keeps unscaled durations. Bars and
 * table rows follow the buckets in the same order.
 */
#include "mainwindow/reports/trend_chart_data.h"

#include <algorithm>

#include "mainwindow/reports/project_stack_chart_data.h"
#include "shell/kit/formatting.h"
#include "shell/kit/localization.h"

namespace kelto {
namespace {

// Each word's first letter in upper case ("day" -> "Day").
QString capitalizedWords(QString text) {
    // Upper-cases the first character and each character after whitespace: "day of week" becomes
    // "Day Of Week".
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i == 0 || text[i - 1].isSpace()) text[i] = text[i].toUpper();
    }
    return text;
}

// The label under a bar: a month's thirty-odd days read better by their number than by weekday.
QString barLabel(Date start, Period period, const Calendar& calendar) {
    // Month bars carry the day-of-month number; other periods use the bucket unit's column label.
    if (period == Period::month) return kit::format::date(start, "d", calendar);
    return columnLabel(start, bucketUnit(period), calendar);
}

}  // namespace

TrendChartData trendChart(const std::vector<TrendBucket>& buckets, Period period, QString summary,
                          const Calendar& calendar) {
    TrendChartData out;
    // The peak starts at 0, so an empty list or all-zero buckets give the scale a peak of 0.
    double peak = 0;
    for (const auto& b : buckets) peak = std::max(peak, b.seconds);
    out.scale = DurationScale::forMax(peak);
    const CalendarUnit unit = bucketUnit(period);
    out.table.summary = std::move(summary);
    out.table.columns = {capitalizedWords(kit::L(bucketName(period))), kit::L("Time")};
    out.bars.reserve(buckets.size());
    out.table.rows.reserve(buckets.size());
    for (const auto& b : buckets) {
        // Heights are in the scale's unit: with a divisor of 3600, 5400 seconds becomes 1.5.
        out.bars.push_back({barLabel(b.start, period, calendar), b.seconds / out.scale.divisor()});
        out.table.rows.push_back(
            {ChartTableFormat::period(b.start, unit, calendar), kit::format::duration(b.seconds)});
    }
    return out;
}

}  // namespace kelto
