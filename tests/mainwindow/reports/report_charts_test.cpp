#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "mainwindow/reports/chart_table.h"
#include "mainwindow/reports/chart_with_table.h"
#include "mainwindow/reports/project_stack_chart.h"
#include "mainwindow/reports/report_fixture.h"
#include "shell/kit/bar_chart.h"
#include "shell/kit/colors.h"

namespace kelto {
namespace {

using testing::project;

TEST(ProjectStackChart, PaintsTheWeekWithItsLegendBelowAndReadsAsATable) {
    const Calendar calendar("Europe/Berlin", "en_GB");
    const DateInterval week{calendar.date(2025, 12, 8), calendar.date(2025, 12, 15)};
    const ProjectSeries series({project("a", "Client", "#GGGGGG"), project("b", "Site", "0x0090FF"),
                                project("c", "<b>Docs</b> & \u05E9\u05DC\u05D5\u05DD", "")});
    ReportData data;
    data.dailyByProject = {{"2025-12-08", {{"a", 3600}, {"c", 1800}}},
                           {"2025-12-10", {{std::nullopt, 600}, {"b", 60}}}};
    ProjectStackChart chart;
    chart.setBuckets(projectBuckets(data, CalendarUnit::day, week, series, calendar),
                     CalendarUnit::day, week, series, calendar);
    chart.resize(500, 400);
    chart.show();

    const kit::BarChartData& painted = chart.bars()->data();
    ASSERT_EQ(painted.columns.size(), 7u);
    EXPECT_EQ(painted.columns[0].label, "Mon");
    EXPECT_EQ(painted.columns[0].segments.size(), 2u);
    EXPECT_TRUE(painted.columns[1].segments.empty());
    EXPECT_EQ(painted.valueTitle, "Minutes");
    // Colour texts that do not read give the unassigned grey, like unassigned time itself.
    ASSERT_EQ(painted.legend.size(), 4u);
    const QColor grey = kit::unassignedColor(chart.palette());
    for (const auto& item : painted.legend) EXPECT_EQ(item.color, grey) << item.label.toStdString();
    EXPECT_EQ(painted.legend[3].label, "Unassigned");
    EXPECT_GT(chart.bars()->heightForWidth(500), chart.bars()->plotHeight());
    EXPECT_GE(chart.bars()->legendRect().top(), chart.bars()->plotHeight());

    QTest::mouseClick(chart.wrapper()->toggleButton(), Qt::LeftButton);
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(chart.wrapper()->table()->grid());
    ASSERT_EQ(grid->childCount(), 1 + 4);
    EXPECT_EQ(chart.wrapper()->chart()->accessibleName(), "Time per project, 2 periods");
}

}  // namespace
}  // namespace kelto
