/*
 * Opens the real main window on the Today or Timeline screen over one day of activity and checks
 * that Tab walks the toolbar, the sidebar and then the screen's controls in reading order. The
 * fixture builds the view in open(), waits for the screen's data to load, and walks the Tab order
 * with testing::tabRound from the first tab stop. expectReachedInOrder accepts other stops in
 * between and checks only that the listed widgets appear at increasing positions. Each test then
 * checks keys on focused controls: Return and Space on a chart's table toggle, the arrows within a
 * segmented control, and Back-tab.
 */
#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QScrollArea>
#include <QSlider>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "mainwindow/main_window_view.h"
#include "mainwindow/period_toolbar.h"
#include "mainwindow/reports/chart_with_table.h"
#include "mainwindow/reports/reports_screen.h"
#include "mainwindow/reports/reports_screen_fixture.h"
#include "mainwindow/timeline/timeline_canvas.h"
#include "mainwindow/timeline/timeline_lanes.h"
#include "mainwindow/timeline/timeline_screen.h"
#include "platform/fake/fake_workspace.h"
#include "shell/kit/segmented_control.h"
#include "shell/past_activity_updates.h"
#include "support/tab_round.h"

namespace kelto {
namespace {

// The main window with the real Today and Timeline screens over a day of activity, walked by
// the keyboard as a user would.
class FocusChainTest : public testing::ReportsScreenFixture {
protected:
    // One 30-minute segment at 9:00 in project "p" and one hour at 10:00 with no project, so both
    // kinds of rows appear on the screens.
    void SetUp() override {
        ReportsScreenFixture::SetUp();
        addProject("p", "Project");
        addSegment("a", "mail", day.at(9), 1800, "p");
        addSegment("b", "editor", day.at(10), 3600);
    }

    // The view was given raw pointers to the fixture's database, calendar service and preferences,
    // so it is destroyed before the fixture tears those down.
    void TearDown() override {
        view.reset();
        ReportsScreenFixture::TearDown();
    }

    PastActivityUpdates pastActivity;

    // Only Today and Timeline get screen factories; the section must be one of them for
    // view->screen() to be a real screen.
    MainWindowView& open(SidebarItem section) {
        view = std::make_unique<MainWindowView>(
            MainWindowServices{std::nullopt, database.get(), calendarService.get(), &preferences,
                               &workspace, &pastActivity},
            environment());
        view->setScreenFactory(SidebarItem::today, ReportsScreen::factory());
        view->setScreenFactory(SidebarItem::timeline, TimelineScreen::factory());
        view->model().setSection(section);
        // A fixed size keeps the layout, and so the reading order of controls, the same on each
        // run.
        view->resize(1100, 720);
        view->show();
        view->activateWindow();
        // Keyboard events only reach a window that is active, so the walk depends on this wait.
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
        return *view;
    }

    // The controls Tab reaches, each with the ring around it, from the window's first control.
    std::vector<QWidget*> walk() { return testing::tabRound(*view, view->tabStops().value(0)); }

    // Returns the index of `widget` among the reached stops, or -1 if Tab never reached it.
    static std::ptrdiff_t place(const std::vector<QWidget*>& reached, const QWidget* widget) {
        const auto at = std::find(reached.begin(), reached.end(), widget);
        return at == reached.end() ? -1 : at - reached.begin();
    }

    // The toolbar's controls, the sidebar and then `screenControls`, each reached, in this
    // order.
    void expectReachedInOrder(const std::vector<QWidget*>& reached,
                              const std::vector<QWidget*>& screenControls) {
        // The toolbar part of the expected order: previous, date, search and export, then the
        // sidebar.
        PeriodToolbar& period = view->periodToolbar();
        std::vector<QWidget*> expected = {
            view->toolbar()->widgetForAction(period.previousAction()), period.dateButton(),
            view->toolbar()->widgetForAction(view->searchAction()),
            view->toolbar()->widgetForAction(view->exportAction()), view->sidebar()};
        expected.insert(expected.end(), screenControls.begin(), screenControls.end());
        // A widget missing from the walk gets -1 and fails the check against `last`, and `last`
        // stays put so the widgets after it are still compared against the last one found.
        std::ptrdiff_t last = -1;
        for (QWidget* widget : expected) {
            ASSERT_NE(widget, nullptr);
            const std::ptrdiff_t at = place(reached, widget);
            EXPECT_GT(at, last) << widget->metaObject()->className() << " "
                                << widget->accessibleName().toStdString();
            // Only a widget that was found moves the mark, so one miss does not cascade into
            // failures for the rest.
            if (at >= 0) last = at;
        }
    }

    platform::FakeWorkspace workspace;
    std::unique_ptr<MainWindowView> view;
};

TEST_F(FocusChainTest, TabReachesEveryControlOfTodayInReadingOrderWithAVisibleFocus) {
    open(SidebarItem::today);
    auto* screen = dynamic_cast<ReportsScreen*>(view->screen());
    ASSERT_NE(screen, nullptr);
    // Each poll settles pending adjustments before checking, so loading and chart creation can
    // finish within the 10 seconds.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            adjustments.settle();
            return screen->model().state().data.isLoaded &&
                   !screen->findChildren<ChartWithTable*>().isEmpty();
        },
        10000));
    // Lets layout run, so the positions used for sorting below are final.
    QApplication::processEvents();

    // The chart toggles (each a group whose chosen segment Tab reaches, the arrows move within
    // it as in any group of options) and each "Show as Table", top to bottom as the page
    // shows them.
    std::vector<QWidget*> controls;
    // A segmented control is one Tab stop, at its selected segment, so only that segment is
    // expected.
    for (auto* toggle : screen->findChildren<kit::SegmentedControl*>()) {
        if (toggle->isVisibleTo(screen)) controls.push_back(toggle->segment(toggle->selectedIndex()));
    }
    for (auto* chart : screen->findChildren<ChartWithTable*>()) {
        if (chart->isVisibleTo(screen)) controls.push_back(chart->toggleButton());
    }
    ASSERT_FALSE(controls.empty());
    // Sorts by top edge, then by left edge, in the screen's coordinates: top to bottom, left to
    // right.
    std::sort(controls.begin(), controls.end(), [&](QWidget* a, QWidget* b) {
        const QPoint pa = a->mapTo(screen, QPoint()), pb = b->mapTo(screen, QPoint());
        return std::pair(pa.y(), pa.x()) < std::pair(pb.y(), pb.x());
    });
    const std::vector<QWidget*> reached = walk();
    expectReachedInOrder(reached, controls);

    // Space and Enter act on what has the focus: the first "Show as Table" shows its table.
    auto* chart = screen->findChildren<ChartWithTable*>().front();
    // Focus is set with a Tab reason so the control behaves as if reached by keyboard.
    chart->toggleButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(chart->toggleButton(), Qt::Key_Return);
    EXPECT_TRUE(chart->showsTable());
    // Space toggles back, so both keys act on the same button.
    QTest::keyClick(chart->toggleButton(), Qt::Key_Space);
    EXPECT_FALSE(chart->showsTable());
}

TEST_F(FocusChainTest, TabReachesEveryControlOfTheTimelineInReadingOrderWithAVisibleFocus) {
    open(SidebarItem::timeline);
    auto* screen = dynamic_cast<TimelineScreen*>(view->screen());
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Timeline loading runs on the pool, which is settled on each poll.
            pool.settle();
            return screen->model().state().data.isLoaded;
        },
        10000));
    QApplication::processEvents();

    // The screen's only expected segmented control is the grouping; segment 0 is its selected one
    // at this point.
    auto* grouping = screen->findChild<kit::SegmentedControl*>();
    ASSERT_NE(grouping, nullptr);
    auto* zoom = screen->findChild<QSlider*>();
    ASSERT_NE(zoom, nullptr);
    std::vector<QWidget*> zoomButtons;
    // The two zoom buttons are told apart only by their accessible names.
    for (auto* button : screen->findChildren<QToolButton*>()) {
        if (button->accessibleName() == "Zoom Out" || button->accessibleName() == "Zoom In")
            zoomButtons.push_back(button);
    }
    ASSERT_EQ(zoomButtons.size(), 2u);
    // Puts "Zoom Out" first, since the expected order is out, slider, in.
    if (zoomButtons[0]->accessibleName() != "Zoom Out") std::swap(zoomButtons[0], zoomButtons[1]);
    const std::vector<QWidget*> reached = walk();
    // Expected after the sidebar: grouping, zoom out, slider, zoom in and the lanes.
    expectReachedInOrder(reached, {grouping->segment(0), zoomButtons[0], zoom, zoomButtons[1],
                                   screen->canvas()->lanes()});
    // The arrow goes on to the grouping's other segment and chooses it.
    grouping->segment(0)->setFocus(Qt::TabFocusReason);
    // Right moves focus to the next segment and selects it, switching the grouping to by-app.
    QTest::keyClick(grouping->segment(0), Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), grouping->segment(1));
    EXPECT_EQ(screen->model().state().grouping, TimelineGrouping::byApp);
    // Back-tab walks the same stops the other way.
    QWidget* lanes = screen->canvas()->lanes();
    lanes->setFocus(Qt::TabFocusReason);
    // Back-tab from the lanes reaches "Zoom In", the stop just before them.
    QTest::keyClick(lanes, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), zoomButtons[1]);
}

}  // namespace
}  // namespace kelto
