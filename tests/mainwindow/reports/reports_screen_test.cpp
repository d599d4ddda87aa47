#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

#include "mainwindow/reports/app_usage_chart.h"
#include "mainwindow/reports/busiest_periods.h"
#include "mainwindow/reports/hourly_chart.h"
#include "mainwindow/reports/month_heatmap.h"
#include "mainwindow/reports/project_day_table.h"
#include "mainwindow/reports/project_stack_chart.h"
#include "mainwindow/reports/project_totals_list.h"
#include "mainwindow/reports/reports_screen.h"
#include "mainwindow/reports/reports_screen_fixture.h"
#include "mainwindow/reports/stat_card.h"
#include "mainwindow/reports/stats_strip.h"
#include "mainwindow/reports/year_heatmap.h"

namespace kelto {
namespace {

class ReportsScreenTest : public testing::ReportsScreenFixture {
protected:
    ReportsScreen& show(Period period) {
        screen = std::make_unique<ReportsScreen>(*database, calendarService.get(), preferences,
                                                 environment(), PeriodSelection{period, day.at(12)},
                                                 [this](Date d) { opened.push_back(d); });
        screen->resize(1100, 720);
        screen->show();
        return *screen;
    }

    void settleScreen() {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                adjustments.settle();
                return screen->model().state().data.isLoaded;
            },
            10000));
        const bool adjusted = preferences.value(UIPreferences::countMeetings);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                adjustments.settle();
                return screen->model().state().data.meetingAdjustment.has_value() == adjusted;
            },
            10000));
    }

    void TearDown() override {
        screen.reset();
        ReportsScreenFixture::TearDown();
    }

    std::unique_ptr<ReportsScreen> screen;
    std::vector<Date> opened;
};

TEST_F(ReportsScreenTest, AWeekShowsItsTableWhoseDaysOpenTheirReport) {
    addProject("p", "Project");
    addSegment("a", "mail", day.at(9), 1800, "p");
    auto& s = show(Period::week);
    EXPECT_TRUE(s.showsProgress());
    settleScreen();
    EXPECT_FALSE(s.showsProgress());
    EXPECT_EQ(s.statsStrip()->cards().size(), 6u);
    EXPECT_EQ(s.statsStrip()->cards()[1]->title(), "Daily Average");
    EXPECT_FALSE(s.projectTotals());  // a week lists no project totals
    EXPECT_FALSE(s.caption()->isVisible());
    ASSERT_TRUE(s.projectDayTable());
    ASSERT_EQ(s.projectDayTable()->data().rows.size(), 1u);
    auto* tuesday = qobject_cast<QToolButton*>(s.projectDayTable()->dayButton(1));
    ASSERT_TRUE(tuesday);
    QTest::mouseClick(tuesday, Qt::LeftButton);
    EXPECT_EQ(opened, (std::vector<Date>{day.at(0)}));

    // Another period builds its own layout; the caption follows the counted meetings.
    preferences.set(UIPreferences::countMeetings, true);
    s.setSelection({Period::day, day.at(12)});
    settleScreen();
    EXPECT_FALSE(s.projectDayTable());
    ASSERT_TRUE(s.projectTotals());
    EXPECT_TRUE(s.caption()->isVisible());
    EXPECT_EQ(s.statsStrip()->cards()[1]->title(), "In Projects");
}

TEST_F(ReportsScreenTest, EveryRowOfANewPageShowsThoughThePeriodChangesWhileItFillsIn) {
    addProject("p", "Project");
    addSegment("a", "mail", day.at(9), 1800, "p");
    auto allShown = [&] {
        ReportsScreen& s = *screen;
        const std::vector<QWidget*> parts = {
            s.projectStackChart(), s.projectDayTable(), s.appUsageChart(), s.hourlyChart(),
            s.monthHeatmap(),      s.yearHeatmap(),     s.busiestPeriods(), s.projectTotals()};
        return std::all_of(parts.begin(), parts.end(),
                           [](QWidget* w) { return !w || w->isVisible(); });
    };
    show(Period::week);
    settleScreen();
    EXPECT_TRUE(QTest::qWaitFor(allShown, 2000));

    // The year is asked for in the very turn that shows the week's first row.
    auto& s = show(Period::week);
    QObject::connect(&s.model(), &ReportsScreenModel::changed, &s, [&] {
        const auto& state = s.model().state();
        if (state.data.isLoaded && state.selection.period == Period::week) {
            s.setSelection({Period::year, day.at(12)});
        }
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.yearHeatmap() != nullptr; }, 10000));
    settleScreen();
    EXPECT_TRUE(QTest::qWaitFor(allShown, 2000));
    ASSERT_TRUE(s.busiestPeriods());
    EXPECT_TRUE(s.busiestPeriods()->isVisible());
}

TEST_F(ReportsScreenTest, TheTotalsListOpensARowAndKeepsItOpenAcrossReports) {
    addProject("parent", "Parent");
    addProject("child", "Child");
    database->writer().write([](db::Connection& c) {
        c.exec("UPDATE project SET parent_id = 'parent' WHERE id = 'child'");
    });
    addSegment("a", "mail", day.at(9), 1800, "child");
    addSegment("b", "mail", day.at(10), 600, "parent");
    auto& s = show(Period::day);
    settleScreen();
    ProjectTotalsList* list = s.projectTotals();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->rows().size(), 1u);
    QTest::mouseClick(list->rows()[0]->chevron(), Qt::LeftButton);
    auto labels = [&] {
        std::vector<QString> out;
        for (auto* row : list->rows()) out.push_back(row->labelText() + " " + row->durationText());
        return out;
    };
    EXPECT_EQ(labels(), (std::vector<QString>{"Parent 40m", "Child 30m", "Parent (directly) 10m"}));

    addSegment("c", "mail", day.at(11), 600);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->rows().size() == 4; }, 10000));
    EXPECT_EQ(labels().back(), "Unassigned 10m");
    EXPECT_EQ(list->expanded(), (std::set<std::string>{"parent"}));
}

}  // namespace
}  // namespace kelto
