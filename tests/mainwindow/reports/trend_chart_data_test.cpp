/*
 * Checks trendChart, which turns time buckets into chart bars and rows of a table. The bar scale
 * switches from minutes to hours once the peak reaches two hours, while the table keeps each
 * bucket's unscaled duration. The labels of the bars and of the table's first column follow the
 * period's bucket size.
 */
#include <gtest/gtest.h>

#include "mainwindow/reports/trend_chart_data.h"

namespace kelto {
namespace {

std::vector<double> values(const TrendChartData& chart) {
    std::vector<double> out;
    for (const auto& bar : chart.bars) out.push_back(bar.value);
    return out;
}

TEST(TrendChartData, HoursFromAPeakOfTwoHoursTheTableKeepsTheUnscaledTime) {
    const Calendar calendar("Europe/Berlin", "en_US");
    const Date nine = calendar.date(2025, 3, 3, 9);
    const struct {
        std::vector<double> seconds;
        bool minutes;
        std::vector<double> values;
    } cases[] = {
        {{}, true, {}},
        {{0, 0}, true, {0, 0}},
        {{7199, 60}, true, {7199.0 / 60, 1}},
        {{1800, 7200}, false, {0.5, 2}},
    };
    // A peak of 7199 seconds stays in minutes, so 7199 becomes 7199/60 and 60 becomes 1; a peak of
    // 7200 switches to hours, giving 0.5 and 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds.size() ? c.seconds.back() : -1);
        std::vector<TrendBucket> buckets;
        // Buckets lie an hour apart, starting at 9:00.
        for (std::size_t i = 0; i < c.seconds.size(); ++i) buckets.push_back({nine + 3600.0 * i, c.seconds[i]});
        const auto chart = trendChart(buckets, Period::day, "Time per hour", calendar);
        EXPECT_EQ(chart.scale.usesMinutes, c.minutes);
        EXPECT_EQ(values(chart), c.values);
        EXPECT_EQ(chart.table.summary, "Time per hour");
        EXPECT_EQ(chart.table.columns, (QStringList{"Hour", "Time"}));
        ASSERT_EQ(chart.table.rows.size(), c.seconds.size()) << "every bucket, also without time";
    }
    // Rows show formatted durations, 2h 00m and 0s, not the scaled bar values.
    const auto chart = trendChart({{nine, 7200}, {nine + 3600.0, 0}}, Period::day, {}, calendar);
    EXPECT_EQ(chart.table.rows[0], (QStringList{"9:00\u202FAM", "2h 00m"}));
    EXPECT_EQ(chart.table.rows[1], (QStringList{"10:00\u202FAM", "0s"}));
}

TEST(TrendChartData, BarsAndRowsAreLabelledByThePeriodsBucket) {
    const Calendar calendar("Europe/Berlin", "en_US");
    const Date start = calendar.date(2025, 3, 3);
    const struct {
        Period period;
        const char* column;
        const char* bar;
        const char* row;
    } cases[] = {
        {Period::day, "Hour", "12\u202FAM", "12:00\u202FAM"},
        {Period::week, "Day", "Mon", "Mon, Mar 3"},
        {Period::month, "Day", "3", "Mon, Mar 3"},
        {Period::year, "Month", "Mar", "March 2025"},
    };
    for (const auto& c : cases) {
        // One bucket of 60 seconds at the start of 3 March 2025, labelled for each period.
        const auto chart = trendChart({{start, 60}}, c.period, {}, calendar);
        EXPECT_EQ(chart.table.columns.front().toStdString(), c.column);
        EXPECT_EQ(chart.bars.front().label.toStdString(), c.bar);
        EXPECT_EQ(chart.table.rows.front().front().toStdString(), c.row);
    }
}

}  // namespace
}  // namespace kelto
