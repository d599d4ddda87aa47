/*
 * Checks how AppChartRows turns a ranked list of app usage into chart rows. The top apps are kept
 * up to a row limit, and the rest fold into a trailing "Other apps" row. It also checks the bar
 * scale, the percentage shares and the donut colours. Rankings are generated with seconds that
 * fall by one per app, so every expected sum can be worked out by hand.
 */
#include <gtest/gtest.h>

#include "mainwindow/reports/app_chart_rows.h"

namespace kelto {
namespace {

// App i gets ID "appi", name "App i" and 100 - i seconds, so app0 ranks first; apps(3) gives 100,
// 99 and 98.
std::vector<AppUsage> apps(int count) {
    std::vector<AppUsage> usage;
    for (int i = 0; i < count; ++i) {
        usage.push_back({"app" + std::to_string(i), "App " + std::to_string(i), 100.0 - i});
    }
    return usage;
}

TEST(AppChartRows, OtherAppsFoldsTheRestBehindTheLimit) {
    struct Case {
        int count;
        int limit;
        std::size_t rows;
        double other;  // 0: no aggregate
    } cases[] = {
        {8, 8, 8, 0},
        {9, 8, 8, 93 + 92},
        {0, 8, 0, 0},
        {3, 1, 1, 100 + 99 + 98},
        {3, 0, 1, 100 + 99 + 98},  // below 1 counts as 1
        {500, 8, 8, 0},
    };
    // The limit counts the aggregate row: with 9 apps and limit 8, app0 to app6 stay and app7 (93)
    // and app8 (92) fold into 185 seconds; with limit 1, all three apps fold into the single row.
    for (const auto& c : cases) {
        const auto rows = AppChartRows::rows(apps(c.count), c.limit);
        ASSERT_EQ(rows.size(), c.rows) << c.count << "/" << c.limit;
        // When nothing passes the limit, or there are no rows at all, no row may carry the
        // aggregate flag.
        if (c.count <= c.limit || rows.empty()) {
            for (const auto& r : rows) EXPECT_FALSE(r.isOther);
            continue;
        }
        EXPECT_TRUE(rows.back().isOther);
        EXPECT_EQ(rows.back().name, "Other apps");
        EXPECT_EQ(rows.back().appID, "");
        // The 500-app case sets other to 0 to skip this sum; its sum is checked below with the
        // default limit.
        if (c.other > 0) {
            EXPECT_DOUBLE_EQ(rows.back().seconds, c.other);
        }
        // Rows before the aggregate keep their ranked order, so row i holds app i.
        for (std::size_t i = 0; i + 1 < rows.size(); ++i) EXPECT_EQ(rows[i].appID, "app" + std::to_string(i));
    }
    // Five hundred apps: seven shown, the other 493 summed.
    double rest = 0;
    // Sums 100 - i over apps 7 to 499, every app past the seven shown, so the default limit also
    // makes eight rows counting the aggregate.
    for (int i = 7; i < 500; ++i) rest += 100.0 - i;
    EXPECT_DOUBLE_EQ(AppChartRows::rows(apps(500)).back().seconds, rest);
}

// Being the aggregate depends on the row flag, not the name, so apps named "Other apps" stay
// ordinary rows in their ranked places.
TEST(AppChartRows, AnAppNamedLikeTheAggregateStaysAnApp) {
    auto usage = apps(9);
    usage[0].name = "Other apps";
    usage[1].name = "Other apps";
    const auto rows = AppChartRows::rows(usage);
    EXPECT_FALSE(rows[0].isOther);
    EXPECT_FALSE(rows[1].isOther);
    EXPECT_EQ(rows[0].appID, "app0");
    EXPECT_TRUE(rows.back().isOther);
    // Two apps of one name keep their own places, and so their own colours.
    EXPECT_NE(AppChartRows::donutColor(0), AppChartRows::donutColor(1));
}

TEST(AppChartRows, ScaleSharesAndColours) {
    std::vector<AppChartRow> rows{{"a", "A", 125, false}, {"b", "B", 375, false},
                                  {"", "Other apps", 500, true}};
    // The aggregate may be the largest: it fills its bar and stays last.
    EXPECT_DOUBLE_EQ(AppChartRows::barScale(rows), 500);
    EXPECT_DOUBLE_EQ(AppChartRows::barScale({}), 1);
    // Half-even: 12.5 % reads 12 %, 37.5 % reads 38 %.
    EXPECT_EQ(AppChartRows::shares(rows, "en_US"), (std::vector<QString>{"12%", "38%", "50%"}));
    // German formatting puts a no-break space between the number and the percent sign.
    EXPECT_EQ(AppChartRows::shares(rows, "de_DE")[2], QString::fromUtf8("50\u00A0%"));
    std::vector<AppChartRow> none{{"a", "A", 0, false}};
    // When every row has zero seconds, each still gets a share, reading "0%".
    EXPECT_EQ(AppChartRows::shares(none, "en_US"), (std::vector<QString>{"0%"}));
    EXPECT_EQ(AppChartRows::donutColor(0), kit::NamedColor::blue);
    // Index 9 is indigo and 10 wraps back to blue, so the palette repeats every ten indices.
    EXPECT_EQ(AppChartRows::donutColor(9), kit::NamedColor::indigo);
    EXPECT_EQ(AppChartRows::donutColor(10), kit::NamedColor::blue);
}

}  // namespace
}  // namespace kelto
