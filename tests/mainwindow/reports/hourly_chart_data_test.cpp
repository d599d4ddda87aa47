/*
 * Checks HourlyChartData, which turns per-hour buckets into entries, a legend, a 24-column stacked
 * chart and a text table. Buckets are grouped either by app or by root project. Grouping by app
 * keeps the six top-ranked apps and sends the rest, and time with no app, to an "Other apps" entry
 * with an empty key. Grouping by project merges children into their root and unknown projects into
 * unassigned. An entry's id is its hour and key joined by a colon.
 */
#include <gtest/gtest.h>

#include "mainwindow/reports/hourly_chart_data.h"
#include "mainwindow/reports/report_fixture.h"

namespace kelto {
namespace {

using testing::project;
namespace H = HourlyChartData;

TEST(HourlyChartData, HourLabelsFollowTheLocaleNotTheDay) {
    struct Case {
        const char* zone;
        const char* locale;
        int hour;
        const char* label;
    } cases[] = {
        {"UTC", "en_US", 9, "9\u202FAM"},
        {"UTC", "en_US", 0, "12\u202FAM"},
        {"UTC", "en_US", 21, "9\u202FPM"},
        {"UTC", "en_GB", 9, "09"},
        {"UTC", "de_DE", 9, "09 Uhr"},
        // 2 AM does not exist in New York on 2024-03-10; it still reads 2 AM, not 3 AM.
        {"America/New_York", "en_US", 2, "2\u202FAM"},
    };
    // Only zone and locale vary between cases, so the label has to come from the hour number
    // alone, not from one day's clock.
    for (const auto& c : cases) {
        EXPECT_EQ(H::hourLabel(c.hour, Calendar(c.zone, c.locale)).toStdString(), c.label)
            << c.locale << " " << c.hour;
    }
}

// App i gets 1000 - i seconds, so app0 ranks first and app6 and app7 fall outside the top six.
std::vector<AppUsage> ranking(int count) {
    std::vector<AppUsage> usage;
    for (int i = 0; i < count; ++i) usage.push_back({"app" + std::to_string(i), "App " + std::to_string(i), 1000.0 - i});
    return usage;
}

// At hour 9, app6 (100), app7 (50) and the bucket with no app (25) merge into the aggregate for
// 175 seconds, while app2 keeps its own 60-second entry although its label reads "Other apps".
TEST(HourlyChartData, AppsOutsideTheTopSixAndUnknownTimeAreOtherApps) {
    auto usage = ranking(8);
    usage[1].name = "App 0";       // shares a name with the first app
    usage[2].name = "Other apps";  // named like the aggregate
    const std::vector<HourBucket> byApp{
        {9, "app0", 600}, {9, "app1", 300}, {9, "app2", 60}, {9, "app6", 100},
        {9, "app7", 50},  {9, std::nullopt, 25}, {10, "app3", 3600},
    };
    const HourlyInput input = HourlyInput::of({}, byApp, usage);
    const auto entries = H::appEntries(input);
    std::map<std::string, std::pair<std::string, double>> byID;
    // An entry with no key gets an id ending in the colon, as in "9:".
    for (const auto& e : entries) byID[e.id()] = {e.label.toStdString(), e.seconds};
    EXPECT_EQ(byID, (std::map<std::string, std::pair<std::string, double>>{
                        {"9:app0", {"App 0", 600}},
                        {"9:app1", {"App 0", 300}},
                        {"9:app2", {"Other apps", 60}},
                        {"9:", {"Other apps", 175}},
                        {"10:app3", {"App 3", 3600}}}));

    // The legend has the six top apps in rank order and then the keyless grey aggregate at half
    // opacity, seven in all; colours follow rank, so app4 and app5 get theirs with no bucket.
    const auto legend = H::legend(input, {}, HourlyGrouping::app, entries);
    ASSERT_EQ(legend.size(), 7u);
    // Top apps keep their places and colours even without hour data (app4, app5).
    EXPECT_EQ(legend[0].color, ChartColor::of(kit::NamedColor::blue));
    EXPECT_EQ(legend[1].color, ChartColor::of(kit::NamedColor::orange));
    EXPECT_EQ(legend[2].color, ChartColor::of(kit::NamedColor::green));
    EXPECT_EQ(legend[5].key, ProjectKey("app5"));
    EXPECT_EQ(legend[5].color, ChartColor::of(kit::NamedColor::teal));
    EXPECT_EQ(legend[6].key, std::nullopt);
    EXPECT_EQ(legend[6].color, ChartColor::of(kit::NamedColor::gray, 0.5));

    // Both "App 0" entries and the app called "Other apps" draw apart from the aggregate.
    const auto chart = H::chart(entries, legend, Calendar("UTC", "en_US"));
    // The four hour-9 entries stay four segments because they are told apart by id, not by label.
    EXPECT_EQ(chart.columns[9].segments.size(), 4u);

    // Six apps, every bucket theirs: no "Other apps" at all.
    const HourlyInput six = HourlyInput::of({}, {{9, "app0", 60}}, ranking(6));
    // When every bucket belongs to a top app, no aggregate is made and the legend has just the six
    // apps.
    EXPECT_EQ(H::legend(six, {}, HourlyGrouping::app, H::appEntries(six)).size(), 6u);
}

// Children a and b fold into root (1800 + 1800), and "gone", which the series lacks, joins the
// keyless bucket as unassigned (60 + 60); hour 14 gives 3600 and 120.
TEST(HourlyChartData, ProjectsMergeIntoTheirRoot) {
    const ProjectSeries series({project("root", "Client", "#FF0000"),
                                project("a", "Site", "#00FF00", "root"),
                                project("b", "App", "#0000FF", "root")});
    const HourlyInput input = HourlyInput::of(
        {{14, "a", 1800}, {14, "b", 1800}, {14, "gone", 60}, {14, std::nullopt, 60}, {15, "a", 7200}},
        {}, {});
    const auto entries = H::projectEntries(input, series);
    ASSERT_EQ(entries.size(), 3u);
    std::map<std::string, double> byID;
    for (const auto& e : entries) byID[e.id()] = e.seconds;
    EXPECT_EQ(byID, (std::map<std::string, double>{{"14:root", 3600}, {"14:", 120}, {"15:root", 7200}}));

    // The legend lists root projects and then Unassigned last.
    const auto legend = H::legend(input, series, HourlyGrouping::project, entries);
    ASSERT_EQ(legend.size(), 2u);
    EXPECT_EQ(legend[0].label, "Client");
    EXPECT_EQ(legend[1].label, "Unassigned");
    // An hour of exactly two hours turns the whole chart to hours.
    const auto chart = H::chart(entries, legend, Calendar("UTC", "en_US"));
    ASSERT_EQ(chart.columns.size(), 24u);
    EXPECT_FALSE(chart.scale.usesMinutes);
    // The tallest hour is 7200 seconds, so the chart counts hours and that segment reads 7200 /
    // 3600 = 2.
    EXPECT_DOUBLE_EQ(chart.columns[15].segments[0].value, 2);
    // Only every third hour column is labelled: 0, 3, 6 and so on up to 21.
    for (int hour = 0; hour < 24; ++hour) {
        EXPECT_EQ(chart.columns[std::size_t(hour)].label.isEmpty(), hour % 3 != 0) << hour;
    }
    EXPECT_EQ(chart.columns[3].label, QString::fromUtf8("3\u202FAM"));
}

// Rows sort by hour, then by label within an hour; entries with zero seconds are dropped, so Beta
// at 8 gives no row.
TEST(HourlyChartData, TableByHourThenLabel) {
    const std::vector<HourlyEntry> entries{
        {9, "b", "Zeta", 60}, {9, "a", "Alpha", 3900}, {7, std::nullopt, "Other apps", 30},
        {8, "c", "Beta", 0},
    };
    const auto table = H::table(entries, HourlyGrouping::app);
    EXPECT_EQ(table.summary, "Time by hour of the day");
    EXPECT_EQ(table.columns, (QStringList{"Hour", "App", "Time"}));
    ASSERT_EQ(table.rows.size(), 3u);
    // Hours read as "HH:00"; 3900 seconds reads "1h 05m" and 60 seconds reads "1m".
    EXPECT_EQ(table.rows[0], (QStringList{"07:00", "Other apps", "30s"}));
    EXPECT_EQ(table.rows[1], (QStringList{"09:00", "Alpha", "1h 05m"}));
    EXPECT_EQ(table.rows[2], (QStringList{"09:00", "Zeta", "1m"}));
    // The heading of the second column follows the grouping: "App" or "Project".
    EXPECT_EQ(H::table({}, HourlyGrouping::project).columns[1], "Project");

    // With no entries the chart still has all 24 columns and counts minutes.
    const auto empty = H::chart({}, {}, Calendar("UTC", "en_US"));
    EXPECT_TRUE(empty.scale.usesMinutes);
    EXPECT_EQ(empty.columns.size(), 24u);
}

}  // namespace
}  // namespace kelto
