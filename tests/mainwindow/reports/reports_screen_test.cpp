/*
 * Builds a real ReportsScreen over the reports fixture's database and checks what it shows for
 * each period. The checks cover its stat cards, which sections exist and in what on-screen order,
 * the week's project-by-day table with its day buttons, and the project totals list. show()
 * replaces any earlier screen and records the dates the screen asks to open. settleScreen() waits
 * until the model has loaded and its meeting adjustment matches the countMeetings preference.
 * Several tests add segments once the screen is up, to check that a new value updates the widgets
 * in place and keeps focus, expansion and widget identity.
 */
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <QPointer>

#include "mainwindow/reports/app_usage_chart.h"
#include "mainwindow/reports/busiest_periods.h"
#include "mainwindow/reports/hourly_chart.h"
#include "mainwindow/reports/month_heatmap.h"
#include "mainwindow/reports/project_day_table.h"
#include "mainwindow/reports/project_stack_chart.h"
#include "mainwindow/reports/project_totals_list.h"
#include "mainwindow/reports/report_section.h"
#include "mainwindow/reports/reports_screen.h"
#include "mainwindow/reports/reports_screen_fixture.h"
#include "mainwindow/reports/stat_card.h"
#include "mainwindow/reports/stats_strip.h"
#include "mainwindow/reports/year_heatmap.h"
#include "shell/kit/elided_label.h"

namespace kelto {
namespace {

class ReportsScreenTest : public testing::ReportsScreenFixture {
protected:
    ReportsScreen& show(Period period) {
        // Each call destroys the previous screen by replacing the pointer; the callback appends
        // every day the screen asks to open.
        screen = std::make_unique<ReportsScreen>(*database, calendarService.get(), preferences,
                                                 environment(), PeriodSelection{period, day.at(12)},
                                                 [this](Date d) { opened.push_back(d); });
        // A fixed size gives the layout the same rows and columns on each run, which the order
        // found by sectionsOf depends on.
        screen->resize(1100, 720);
        screen->show();
        return *screen;
    }

    void settleScreen() {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // Adjustment work is settled on each poll so it can complete while the test waits.
                adjustments.settle();
                return screen->model().state().data.isLoaded;
            },
            10000));
        // Then waits for the adjustment to be present exactly when meetings are counted, so no
        // check sees the tracked-only value that comes first.
        const bool adjusted = preferences.value(UIPreferences::countMeetings);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                adjustments.settle();
                return screen->model().state().data.meetingAdjustment.has_value() == adjusted;
            },
            10000));
    }

    void TearDown() override {
        // The screen refers to the fixture's database and preferences, so it is destroyed before
        // the fixture's own teardown.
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
    // Progress shows until the first load has arrived.
    EXPECT_TRUE(s.showsProgress());
    settleScreen();
    EXPECT_FALSE(s.showsProgress());
    // A week has six cards; its second is Daily Average, where the day view has In Projects.
    EXPECT_EQ(s.statsStrip()->cards().size(), 6u);
    EXPECT_EQ(s.statsStrip()->cards()[1]->title(), "Daily Average");
    EXPECT_FALSE(s.projectTotals());  // a week lists no project totals
    EXPECT_FALSE(s.caption()->isVisible());
    ASSERT_TRUE(s.projectDayTable());
    ASSERT_EQ(s.projectDayTable()->data().rows.size(), 1u);
    // Buttons count from Monday at 0, so index 1 is the fixture's Tuesday, whose midnight
    // day.at(0) the click reports.
    auto* tuesday = qobject_cast<QToolButton*>(s.projectDayTable()->dayButton(1));
    ASSERT_TRUE(tuesday);
    QTest::mouseClick(tuesday, Qt::LeftButton);
    EXPECT_EQ(opened, (std::vector<Date>{day.at(0)}));

    // Another period builds its own layout; the caption follows the counted meetings.
    preferences.set(UIPreferences::countMeetings, true);
    // countMeetings is set before the switch, so settleScreen waits for the day's adjustment and
    // the caption can show.
    s.setSelection({Period::day, day.at(12)});
    settleScreen();
    EXPECT_FALSE(s.projectDayTable());
    ASSERT_TRUE(s.projectTotals());
    EXPECT_TRUE(s.caption()->isVisible());
    EXPECT_EQ(s.statsStrip()->cards()[1]->title(), "In Projects");
}

// The sections a page shows, top to bottom and leading to trailing in a row: their titles, and
// "(busiest periods)" for the cards that have none.
std::vector<std::string> sectionsOf(ReportsScreen& screen) {
    struct Placed {
        QPoint at;
        std::string title;
    };
    std::vector<Placed> placed;
    // Only sections visible within the screen count; each one's top-left corner is mapped into
    // screen coordinates.
    for (auto* section : screen.findChildren<ReportSection*>()) {
        if (!section->isVisibleTo(&screen)) continue;
        placed.push_back({section->mapTo(&screen, QPoint()), section->titleLabel()->text().toStdString()});
    }
    // The busiest-periods cards are no ReportSection, so they are added by hand under a
    // placeholder title.
    if (QWidget* busiest = screen.busiestPeriods()) {
        placed.push_back({busiest->mapTo(&screen, QPoint()), "(busiest periods)"});
    }
    // Sorting by (y, x) orders rows top to bottom and, within a row, left to right; sections at
    // the same height are told apart by x.
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return std::pair(a.at.y(), a.at.x()) < std::pair(b.at.y(), b.at.x());
    });
    std::vector<std::string> out;
    for (const auto& p : placed) out.push_back(p.title);
    return out;
}

TEST_F(ReportsScreenTest, EachPeriodShowsItsSectionsInOrder) {
    addProject("p", "Project");
    addSegment("a", "mail", day.at(9), 1800, "p");
    using L = std::vector<std::string>;
    const std::pair<Period, L> cases[] = {
        {Period::day, {"Time per App", "Time per Project", "By Hour"}},
        {Period::week, {"Each Day", "Projects by Day", "Time per App", "By Hour of Day"}},
        {Period::month, {"Each Day", "Time per Project", "Each Week", "Time per App"}},
        {Period::year,
         {"Each Day", "Each Month", "(busiest periods)", "Project Leaderboard", "Time per App"}},
    };
    for (const auto& [period, expected] : cases) {
        // Each show replaces the previous period's screen, so every case starts from a fresh
        // layout.
        auto& s = show(period);
        settleScreen();
        // Sections can still be appearing after the data has loaded, so the count is awaited
        // before the order is compared.
        ASSERT_TRUE(QTest::qWaitFor([&] { return sectionsOf(s).size() == expected.size(); }, 2000))
            << sectionsOf(s).size();
        EXPECT_EQ(sectionsOf(s), expected) << static_cast<int>(period);
    }
}

TEST_F(ReportsScreenTest, TheWeeksTableKeepsFocusAndItsWidgetsAcrossANewValue) {
    addProject("p", "Project");
    addSegment("a", "mail", day.at(9), 1800, "p");
    auto& s = show(Period::week);
    settleScreen();
    ProjectDayTable* table = s.projectDayTable();
    ASSERT_TRUE(table);
    // QPointer turns null if the button is deleted, so the later checks prove the same widget
    // survived the update.
    QPointer<QWidget> tuesday = table->dayButton(1);
    ASSERT_TRUE(tuesday);
    tuesday->setFocus();
    ASSERT_EQ(s.focusWidget(), tuesday.data());
    const auto names = table->findChildren<kit::ElidedLabel*>();
    ASSERT_EQ(names.size(), 1u);
    QPointer<kit::ElidedLabel> name = names.front();

    // A save while tracking: more time for the project, and a second row.
    addSegment("b", "mail", day.at(10), 600, "p");
    addSegment("c", "mail", day.at(11), 600);
    // The unassigned segment adds a second row; the project's time grows from 1800 to 2400
    // seconds, shown as 40m.
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->data().rows.size() == 2; }, 10000));
    // Same button and same focus after the new value: the table kept its widgets.
    EXPECT_EQ(table->dayButton(1), tuesday.data());
    EXPECT_EQ(s.focusWidget(), tuesday.data());
    ASSERT_TRUE(name);
    EXPECT_EQ(name->fullText(), "Project");
    auto texts = [&] {
        std::vector<std::string> out;
        for (auto* label : table->findChildren<QLabel*>()) {
            if (label->isVisibleTo(table) && label->text() == "40m") out.push_back("40m");
        }
        return out;
    };
    EXPECT_FALSE(texts().empty()) << "the project's total follows the new value";
    QTest::mouseClick(tuesday, Qt::LeftButton);
    EXPECT_EQ(opened, (std::vector<Date>{day.at(0)}));
}

TEST_F(ReportsScreenTest, EveryRowOfANewPageShowsThoughThePeriodChangesWhileItFillsIn) {
    addProject("p", "Project");
    addSegment("a", "mail", day.at(9), 1800, "p");
    // True when every part the current layout has is visible; parts a period lacks are null and
    // pass.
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
    // The screen as context ends the connection along with it; once the switch is made the period
    // reads year, so the year is asked for only once.
    QObject::connect(&s.model(), &ReportsScreenModel::changed, &s, [&] {
        const auto& state = s.model().state();
        if (state.data.isLoaded && state.selection.period == Period::week) {
            s.setSelection({Period::year, day.at(12)});
        }
    });
    // The year heatmap appearing shows that the year layout was built.
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.yearHeatmap() != nullptr; }, 10000));
    settleScreen();
    EXPECT_TRUE(QTest::qWaitFor(allShown, 2000));
    ASSERT_TRUE(s.busiestPeriods());
    // The busiest-periods cards exist only in the year layout and must show as well.
    EXPECT_TRUE(s.busiestPeriods()->isVisible());
}

TEST_F(ReportsScreenTest, TheTotalsListOpensARowAndKeepsItOpenAcrossReports) {
    addProject("parent", "Parent");
    addProject("child", "Child");
    // Makes child a subproject of parent.
    database->writer().write([](db::Connection& c) {
        c.exec("UPDATE project SET parent_id = 'parent' WHERE id = 'child'");
    });
    addSegment("a", "mail", day.at(9), 1800, "child");
    addSegment("b", "mail", day.at(10), 600, "parent");
    auto& s = show(Period::day);
    settleScreen();
    ProjectTotalsList* list = s.projectTotals();
    ASSERT_TRUE(list);
    // Before expansion only the parent's row shows.
    ASSERT_EQ(list->rows().size(), 1u);
    QTest::mouseClick(list->rows()[0]->chevron(), Qt::LeftButton);
    auto labels = [&] {
        std::vector<QString> out;
        for (auto* row : list->rows()) out.push_back(row->labelText() + " " + row->durationText());
        return out;
    };
    // Parent's 40m is child's 30m (1800 seconds) plus its own 10m (600 seconds), which the
    // expanded rows list separately.
    EXPECT_EQ(labels(), (std::vector<QString>{"Parent 40m", "Child 30m", "Parent (directly) 10m"}));

    addSegment("c", "mail", day.at(11), 600);
    // An unassigned segment adds a fourth row, and the expansion, keyed by project id, stays.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->rows().size() == 4; }, 10000));
    EXPECT_EQ(labels().back(), "Unassigned 10m");
    EXPECT_EQ(list->expanded(), (std::set<std::string>{"parent"}));
}

}  // namespace
}  // namespace kelto
