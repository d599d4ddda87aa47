#pragma once

#include <QString>

#include <vector>

#include "core/calendar.h"
#include "mainwindow/reports/chart_table_format.h"
#include "mainwindow/reports/duration_scale.h"
#include "mainwindow/timeline/trend.h"
#include "reporting/period.h"

namespace kelto {

// A period's trend ready to paint: one bar per bucket with its label under it and its height in
// the scale's unit (minutes below a peak of two hours, hours from there on), and the same
// buckets as a table of the bucket's label and its unscaled duration.
struct TrendChartData {
    struct Bar {
        QString label;
        double value = 0;
        bool operator==(const Bar&) const = default;
    };

    std::vector<Bar> bars;
    DurationScale scale;
    ChartTableText table;

    bool operator==(const TrendChartData&) const = default;
};

// `summary` names the chart for screen readers. The table's columns are the period's bucket
// word capitalized ("Day") and "Time"; its rows follow the buckets.
TrendChartData trendChart(const std::vector<TrendBucket>& buckets, Period period, QString summary,
                          const Calendar& calendar);

}  // namespace kelto
