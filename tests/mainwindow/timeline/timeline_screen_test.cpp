/*
 * Drives a real TimelineScreen, and once the whole MainWindowView, through mouse clicks, wheel and
 * key events, menus and preference changes. It checks what the inspector, canvas, zoom controls,
 * grouping picker and delete dialog show. The fixture supplies the database, calendar, preferences
 * and a fake workspace, and show() builds the screen on them for the day containing `day.at(12)`,
 * then waits until the model reports its data loaded. Most tests add segments, projects or events
 * first, call show(), and call settleScreen() after each change so the model's reads are delivered
 * before anything is checked. centreOf turns a segment id into a click point through the lanes'
 * current layout, so it is only useful once that layout exists.
 */
#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>

#include "mainwindow/main_window_view.h"
#include "mainwindow/timeline/context_item_row.h"
#include "mainwindow/timeline/hour_axis.h"
#include "mainwindow/timeline/timeline_canvas.h"
#include "mainwindow/timeline/timeline_inspector.h"
#include "mainwindow/timeline/timeline_screen.h"
#include "mainwindow/timeline/timeline_selection_actions.h"
#include "mainwindow/timeline/timeline_screen_fixture.h"
#include "platform/fake/fake_workspace.h"
#include "shell/kit/dialog_presenter.h"
#include "shell/kit/segmented_control.h"
#include "shell/past_activity_updates.h"
#include "shell/ui_preferences.h"

namespace kelto {
namespace {

// Owns the screen under test and the fake workspace, which records the files revealed and the URLs
// opened so the context-row test can read them back.
class TimelineScreenTest : public testing::TimelineScreenFixture {
protected:
    // The screen is built on the fixture's database, services and preferences, so it is destroyed
    // before the fixture's own teardown runs.
    void TearDown() override {
        screen.reset();
        TimelineScreenFixture::TearDown();
    }

    TimelineScreen& show(bool waitForLoad = true) {
        // Sets the fixture's clock 120 hours after `day`, so the day selected below lies before
        // the current time.
        now = day.at(24 * 5);
        screen = std::make_unique<TimelineScreen>(*database, calendarService.get(), preferences,
                                                  workspace, environment(),
                                                  PeriodSelection{Period::day, day.at(12)});
        // A fixed size gives every test the same lane layout, and so the same block centres for
        // centreOf.
        screen->resize(1100, 700);
        screen->show();
        // Tests that check the loading state pass false and do their own waiting. Otherwise the
        // 10-second wait fails the test if the model never finishes loading.
        if (waitForLoad) {
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return screen->model().state().data.isLoaded; }, 10000));
        }
        return *screen;
    }
    void settleScreen() { settle(screen->model()); }

    // Returns the centre of the first laid-out block whose segments include `id`, in the lanes'
    // own coordinates, which is what mouseClick, menuAt and toolTipAt expect. An unknown id
    // records a non-fatal failure and returns the null point (0, 0), so the calling test keeps
    // running and usually fails at a later check.
    QPoint centreOf(const std::string& id) const {
        for (const auto& b : screen->canvas()->lanes()->layout().blocks) {
            if (b.block.contains(id)) return b.rect.center().toPoint();
        }
        ADD_FAILURE() << "no block " << id;
        return {};
    }

    platform::FakeWorkspace workspace;
    std::unique_ptr<TimelineScreen> screen;
};

// A plain click selects one segment and shows the inspector headed by its app name. A Ctrl-click
// adds a second segment and the heading switches to counts. The action stays checked while the
// inspector shows, and triggering it hides the column.
TEST_F(TimelineScreenTest, TheInspectorFollowsTheSelection) {
    addSegment("a", "mail", day.at(9), 1800, "Inbox");
    addSegment("b", "web", day.at(10), 600, "https://example.org");
    auto& s = show();
    EXPECT_FALSE(s.inspectorColumn()->isVisible());
    QTest::mouseClick(s.canvas()->lanes(), Qt::LeftButton, Qt::NoModifier, centreOf("a"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.inspectorColumn()->isVisible(); }, 2000));
    EXPECT_EQ(s.inspector()->headingText().toStdString(), "Mail");
    QTest::mouseClick(s.canvas()->lanes(), Qt::LeftButton, Qt::ControlModifier, centreOf("b"));
    EXPECT_EQ(s.inspector()->headingText().toStdString(), "2 segments from 2 apps");
    EXPECT_TRUE(s.inspectorAction()->isChecked());
    s.inspectorAction()->trigger();
    EXPECT_FALSE(s.inspectorColumn()->isVisible());
    EXPECT_EQ(s.inspectorAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I));
    EXPECT_EQ(s.inspectorAction()->toolTip().toStdString(),
              "Show or hide the inspector (Ctrl+Alt+I)");
}

// Grows the selection from one segment to two and checks that the inspector keeps the first row's
// widget and its scroll content instead of rebuilding them.
TEST_F(TimelineScreenTest, TheInspectorUpdatesItsRowsInPlace) {
    addSegment("a", "mail", day.at(9), 1800, "Inbox");
    addSegment("b", "web", day.at(10), 600, "https://example.org");
    auto& s = show();
    QTest::mouseClick(s.canvas()->lanes(), Qt::LeftButton, Qt::NoModifier, centreOf("a"));
    ASSERT_EQ(s.inspector()->contextRows().size(), 1u);
    // Raw pointers are kept only to compare identity after the next click.
    ContextItemRow* inbox = s.inspector()->contextRows()[0];
    QWidget* content = s.inspector()->scrollArea()->widget();
    QTest::mouseClick(s.canvas()->lanes(), Qt::LeftButton, Qt::ControlModifier, centreOf("b"));
    ASSERT_EQ(s.inspector()->contextRows().size(), 2u);
    // The unchanged row and the panel are the same widgets: focus and scroll stay.
    EXPECT_TRUE(std::count(s.inspector()->contextRows().begin(), s.inspector()->contextRows().end(),
                           inbox));
    EXPECT_EQ(s.inspector()->scrollArea()->widget(), content);
    // The mail row stays first, ahead of the new web address row.
    EXPECT_EQ(s.inspector()->contextRows()[0]->item().value, "Inbox");
}

// The block's context menu puts the Assign submenu first and Delete… last. The inspector's assign
// menu is filled through the same selectionActions object, so both menus carry the same entries.
TEST_F(TimelineScreenTest, AssignAndDeleteAreTheSameActionsInTheMenuAndTheInspector) {
    addSegment("a", "mail", day.at(9), 1800);
    addProject("p1", "Client");
    auto& s = show();
    settleScreen();
    QTest::mouseClick(s.canvas()->lanes(), Qt::LeftButton, Qt::NoModifier, centreOf("a"));
    auto menu = s.canvas()->lanes()->menuAt(centreOf("a"));
    ASSERT_TRUE(menu);
    QMenu* assign = menu->actions()[0]->menu();
    ASSERT_TRUE(assign);
    // Project names come wrapped in Unicode directional isolate marks.
    EXPECT_EQ(assign->actions()[0]->text().toStdString(), "\u2068Client\u2069");
    assign->actions()[0]->trigger();
    settleScreen();
    EXPECT_EQ(manualProject("a"), "p1");

    QMenu inspectorMenu;
    s.selectionActions()->fillAssignMenu(inspectorMenu, {"a"});
    EXPECT_EQ(inspectorMenu.actions().size(), assign->actions().size());
    menu->actions().back()->trigger();  // "Delete…"
    // Delete only records the pending ids while a confirmation is open. answer(false) dismisses it
    // so that no dialog outlives the test.
    EXPECT_EQ(s.model().state().segmentsToDelete, std::vector<std::string>{"a"});
    ASSERT_TRUE(kit::DialogPresenter::answer(false));
}

// Walks the screen's Content through each case. It is progress while loading, canvas when events
// or segments are shown, and nothingRecorded when nothing is shown.
TEST_F(TimelineScreenTest, TheContentFollowsTheLoadTheActivityAndTheCalendar) {
    using Content = TimelineScreen::Content;
    addEvent("standup", day.at(9), day.at(9, 15));
    auto& s = show(false);
    EXPECT_EQ(s.content(), Content::progress);
    // Events alone fill the canvas while the calendar is shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.content() == Content::canvas; }, 10000));
    // With the calendar hidden, the lone event no longer counts, so the day reads as empty.
    preferences.set(UIPreferences::showCalendarOnTimeline, false);
    EXPECT_EQ(s.content(), Content::nothingRecorded);
    addSegment("a", "mail", day.at(9), 600);
    settleScreen();
    EXPECT_EQ(s.content(), Content::canvas);
    // A failed read is an empty day, not an endless wait.
    database->writer().write(
        [](db::Connection& c) { db::execute(c, "ALTER TABLE project RENAME TO project_away"); });
    // The renamed table makes the read for this next day fail.
    s.setSelection({Period::day, day.at(24 + 12)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.content() == Content::nothingRecorded; }, 10000));
}

// Renames a project and adds another after the selection is made. The inspector's project label
// and its Assign menu must pick up the new names without a fresh click.
TEST_F(TimelineScreenTest, TheInspectorAndItsMenuFollowProjectEditsWithoutANewSelection) {
    addSegment("a", "mail", day.at(9), 1800);
    addProject("p1", "Client");
    auto& s = show();
    settleScreen();
    s.model().assign({"a"}, "p1");
    settleScreen();
    QTest::mouseClick(s.canvas()->lanes(), Qt::LeftButton, Qt::NoModifier, centreOf("a"));
    EXPECT_EQ(s.inspector()->projectText().toStdString(), "Client");

    renameProject("p1", "Client (renamed)");
    addProject("p2", "Agency");
    settleScreen();
    EXPECT_EQ(s.inspector()->projectText().toStdString(), "Client (renamed)");
    QPushButton* assign = nullptr;
    for (auto* button : s.inspector()->findChildren<QPushButton*>()) {
        if (button->menu()) assign = button;
    }
    ASSERT_TRUE(assign);
    // Emitting aboutToShow rebuilds the menu's entries without opening a popup.
    emit assign->menu()->aboutToShow();
    std::vector<std::string> texts;
    for (QAction* a : assign->menu()->actions()) texts.push_back(a->text().toStdString());
    // Projects come sorted by name, Agency before Client even though it was added later. A
    // separator with empty text follows, then Let Rules Decide.
    EXPECT_EQ(texts, (std::vector<std::string>{"\u2068Agency\u2069", "\u2068Client (renamed)\u2069",
                                               "", "Let Rules Decide"}));
}

// Switching the calendar's zone and calling followClock moves the inspector's times back an hour
// and changes the block's tooltip. It also re-anchors the day interval to the new zone's start of
// day. The times use a narrow no-break space before AM and an en dash between them.
TEST_F(TimelineScreenTest, AZoneChangeShowsInHoursTooltipsAndTheTimeRow) {
    addSegment("a", "mail", day.at(9), 1800);
    auto& s = show();
    QTest::mouseClick(s.canvas()->lanes(), Qt::LeftButton, Qt::NoModifier, centreOf("a"));
    EXPECT_EQ(s.inspector()->timeText().toStdString(), "9:00\u202FAM \u2013 9:30\u202FAM");
    const QString berlinTip = s.canvas()->lanes()->toolTipAt(centreOf("a"));

    calendar = Calendar("Europe/London");
    s.canvas()->followClock();
    EXPECT_EQ(s.inspector()->timeText().toStdString(), "8:00\u202FAM \u2013 8:30\u202FAM");
    EXPECT_NE(s.canvas()->lanes()->toolTipAt(centreOf("a")), berlinTip);
    EXPECT_EQ(s.model().state().dayInterval.start, calendar.startOfDay(day.at(12)));
}

// Forty alternating mail and web segments give the lanes real work. Three hundred frame saves,
// with events processed after each, must emit no model change and no relayout.
TEST_F(TimelineScreenTest, SavingTheWindowFrameNeverRedrawsTheTimeline) {
    for (int i = 0; i < 40; ++i) addSegment("s" + std::to_string(i), i % 2 ? "mail" : "web", day.at(8) + i * 600.0, 500);
    auto& s = show();
    settleScreen();
    QSignalSpy relayouts(s.canvas()->lanes(), &TimelineLanes::relaidOut);
    QSignalSpy changes(&s.model(), &TimelineScreenModel::changed);
    // The window moved for a while: its frame is saved again and again.
    for (int i = 0; i < 300; ++i) {
        preferences.set(UIPreferences::mainWindowFrame, std::to_string(i) + " 40 1100 720");
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(relayouts.count(), 0);
}

// The first request is cancelled: no ids stay pending and the segment survives a settle. The
// second request is confirmed, and the segment is removed from storage and from the loaded data.
TEST_F(TimelineScreenTest, DeletingAsksFirstAndCancellingKeepsEverything) {
    addSegment("a", "mail", day.at(9), 1800);
    auto& s = show();
    s.model().requestDelete({"a"});
    ASSERT_EQ(kit::DialogPresenter::openDialogs().size(), 1u);
    EXPECT_EQ(kit::DialogPresenter::openDialogs()[0]->text().toStdString(), "Delete this activity?");
    ASSERT_TRUE(kit::DialogPresenter::answer(false));
    EXPECT_TRUE(s.model().state().segmentsToDelete.empty());
    settleScreen();
    EXPECT_FALSE(isDeleted("a"));

    s.model().requestDelete({"a"});
    ASSERT_TRUE(kit::DialogPresenter::answer(true));
    // Deletion finishes asynchronously, so both the stored row and the model's segments are
    // polled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return isDeleted("a"); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.model().state().data.segments.empty(); }, 10000));
}

// Opened as the user opens it, from the block's menu: the dialog is as wide as the kit's rule
// asks for its title (it was narrow enough to cut the title in the title bar).
TEST_F(TimelineScreenTest, TheDeleteConfirmationIsWideEnoughForItsTitle) {
    addSegment("a", "mail", day.at(9), 1800);
    auto& s = show();
    settleScreen();
    auto menu = s.canvas()->lanes()->menuAt(centreOf("a"));
    ASSERT_TRUE(menu);
    menu->actions().back()->trigger();  // "Delete…"
    const auto open = kit::DialogPresenter::openDialogs();
    ASSERT_EQ(open.size(), 1u);
    QMessageBox* box = open[0];
    EXPECT_EQ(box->windowTitle().toStdString(), "Delete this activity?");
    QFont bold = box->font();
    bold.setBold(true);
    // The required width is computed by the kit's own rule from the bold title's advance and the
    // screen's available width, then compared with the real dialog's width.
    const int wanted = kit::DialogPresenter::minimumWidth(
        QFontMetrics(bold).horizontalAdvance(box->windowTitle()),
        s.screen()->availableGeometry().width());
    EXPECT_GE(box->width(), wanted);
    ASSERT_TRUE(kit::DialogPresenter::answer(false));
}

// Forty upward Ctrl+wheel notches of 120 are more than enough to reach the 1440 maximum, and the
// hour height stops there. The slider and the preference agree on that value.
TEST_F(TimelineScreenTest, CtrlWheelStoresTheHourHeightWithinBounds) {
    addSegment("a", "mail", day.at(9), 1800);
    auto& s = show();
    for (int i = 0; i < 40; ++i) {
        QWheelEvent wheel(QPointF(300, 50), QPointF(300, 50), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(s.canvas()->lanes(), &wheel);
    }
    EXPECT_EQ(preferences.value(UIPreferences::timelineHourHeight), 1440);
    EXPECT_EQ(s.zoomSlider()->value(), 1440);
    // Setting the slider to its minimum of 40 reaches both the preference and the lanes' input.
    s.zoomSlider()->setValue(40);
    EXPECT_EQ(preferences.value(UIPreferences::timelineHourHeight), 40);
    EXPECT_EQ(s.canvas()->lanes()->input().hourHeight, 40);
}

// The picker and the model's grouping move together whether the change comes from a click or from
// the preference. Clicking the segment that is already chosen keeps it chosen.
TEST_F(TimelineScreenTest, TheChosenGroupingFollowsThePreferenceAndTheClicks) {
    addSegment("a", "mail", day.at(9), 1800);
    auto& s = show();
    kit::SegmentedControl& picker = *s.groupingPicker();
    ASSERT_EQ(picker.segment(0)->text(), "Chronological");
    ASSERT_EQ(picker.segment(1)->text(), "By App");
    EXPECT_EQ(picker.selectedIndex(), 0);
    QTest::mouseClick(picker.segment(1), Qt::LeftButton);
    EXPECT_EQ(s.model().state().grouping, TimelineGrouping::byApp);
    EXPECT_EQ(picker.selectedIndex(), 1);
    preferences.set(UIPreferences::timelineGrouping, TimelineGrouping::chronological);
    EXPECT_EQ(picker.selectedIndex(), 0);
    QTest::mouseClick(picker.segment(0), Qt::LeftButton);
    EXPECT_EQ(picker.selectedIndex(), 0);
    EXPECT_EQ(s.model().state().grouping, TimelineGrouping::chronological);
}

// Each button press or arrow key multiplies or divides the hour height by 1.5: 180 goes to 270 and
// back. Page Down goes from 180 to 120. At 1440, Zoom In is disabled; at 40, Zoom Out is disabled.
TEST_F(TimelineScreenTest, TheZoomButtonsAndKeysStepByAVisibleFactor) {
    addSegment("a", "mail", day.at(9), 1800);
    auto& s = show();
    auto hourHeight = [&] { return preferences.value(UIPreferences::timelineHourHeight); };
    ASSERT_EQ(hourHeight(), 180);
    QTest::mouseClick(s.zoomInButton(), Qt::LeftButton);
    EXPECT_EQ(hourHeight(), 270);
    EXPECT_EQ(s.zoomSlider()->value(), 270);
    QTest::mouseClick(s.zoomOutButton(), Qt::LeftButton);
    EXPECT_EQ(hourHeight(), 180);

    s.zoomSlider()->setFocus();
    QTest::keyClick(s.zoomSlider(), Qt::Key_Right);
    EXPECT_EQ(hourHeight(), 270);
    QTest::keyClick(s.zoomSlider(), Qt::Key_Left);
    EXPECT_EQ(hourHeight(), 180);
    QTest::keyClick(s.zoomSlider(), Qt::Key_PageDown);
    EXPECT_EQ(hourHeight(), 120);

    s.zoomSlider()->setValue(1440);
    EXPECT_FALSE(s.zoomInButton()->isEnabled());
    EXPECT_TRUE(s.zoomOutButton()->isEnabled());
    s.zoomSlider()->setValue(40);
    EXPECT_FALSE(s.zoomOutButton()->isEnabled());
    EXPECT_EQ(s.zoomOutButton()->accessibleName(), "Zoom Out");
    EXPECT_EQ(s.zoomInButton()->accessibleName(), "Zoom In");
}

// At its smallest, with the inspector and the calendar shown, the screen keeps an activity lane
// of its minimum width and a viewport that always holds two labelled times, at every zoom.
TEST_F(TimelineScreenTest, AtItsMinimumSizeTheLaneAndTheAxisKeepTheirRoom) {
    addSegment("a", "mail", day.at(9), 1800);
    addEvent("e", day.at(10), day.at(11));
    auto& s = show();
    s.model().setShowsInspector(true);
    // Resizes to the minimum hint and processes events so the layout is recomputed at that size
    // before it is read.
    s.resize(s.minimumSizeHint());
    QCoreApplication::processEvents();
    ASSERT_EQ(s.size(), s.minimumSizeHint());
    const auto& layout = s.canvas()->lanes()->layout();
    ASSERT_EQ(layout.lanes.size(), 1u);
    EXPECT_GE(layout.lanes[0].width(), TimelineCanvasLayout::kMinimumActivityWidth);
    EXPECT_GE(s.inspectorColumn()->width(), 260);
    // The canvas asks for the lane's room itself, however narrow the header above it may be.
    EXPECT_GE(s.canvas()->minimumSizeHint().width() -
                  s.canvas()->scrollArea()->verticalScrollBar()->sizeHint().width(),
              TimelineCanvasLayout::minimumWidth(s.canvas()->lanes()->axisWidth()));
    EXPECT_GE(s.canvas()->scrollArea()->viewport()->height(), TimelineCanvas::kMinimumViewportHeight);

    // The labels the lanes make at each zoom: at least two whole ones wherever they scroll.
    QScrollBar* bar = s.canvas()->scrollArea()->verticalScrollBar();
    const int viewport = s.canvas()->scrollArea()->viewport()->height();
    for (double zoom : {40.0, 100.0, 180.0, 270.0, 600.0, 1199.0, 1440.0}) {
        s.model().setHourHeight(zoom);
        QCoreApplication::processEvents();
        const auto& l = s.canvas()->lanes()->layout();
        // The lanes must use the same label step the axis computes for this zoom, so the ticks
        // rebuilt here are the ones actually drawn.
        const int step = s.canvas()->lanes()->labelStep();
        ASSERT_EQ(step, HourAxis::labelStep(zoom));
        const auto ticks = HourAxis::ticks(l.range, step);
        // Scrolls over the full range in 5-point steps. A tick counts as shown only when 8 points
        // above and below its y still fit inside the viewport.
        for (int top = 0; top <= bar->maximum(); top += 5) {
            const auto shown = std::count_if(ticks.begin(), ticks.end(), [&](Date t) {
                return l.y(t) - 8 >= top && l.y(t) + 8 <= top + viewport;
            });
            ASSERT_GE(shown, 2) << zoom << " points per hour, scrolled to " << top;
        }
    }
}

// The same in the main window at its smallest: the sidebar and the inspector leave the lane its
// width.
TEST_F(TimelineScreenTest, InTheSmallestWindowTheLaneKeepsItsWidth) {
    addSegment("a", "mail", day.at(9), 1800);
    now = day.at(24 * 5);
    PastActivityUpdates pastActivity;
    MainWindowView window({std::nullopt, database.get(), nullptr, &preferences, &workspace,
                           &pastActivity},
                          environment());
    window.setScreenFactory(SidebarItem::timeline, TimelineScreen::factory());
    window.model().setSection(SidebarItem::timeline);
    window.show();
    // The window builds the screen through the registered factory, so the cast finds the
    // TimelineScreen it made.
    auto* s = dynamic_cast<TimelineScreen*>(window.screen());
    ASSERT_TRUE(s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s->model().state().data.isLoaded; }, 10000));
    s->model().setShowsInspector(true);
    QCoreApplication::processEvents();
    window.resize(window.minimumSizeHint());
    QCoreApplication::processEvents();
    const auto& layout = s->canvas()->lanes()->layout();
    ASSERT_EQ(layout.lanes.size(), 1u);
    EXPECT_GE(layout.lanes[0].width(), TimelineCanvasLayout::kMinimumActivityWidth);
    EXPECT_GE(s->canvas()->scrollArea()->viewport()->height(), TimelineCanvas::kMinimumViewportHeight);
}

// A file row offers two actions, and the first reveals the file, checked only by the path's
// ending. A web address opens in the workspace. A javascript: address gets only Copy. A title
// containing markup gets one action and is shown as plain text, so the markup is not rendered.
TEST_F(TimelineScreenTest, ContextRowsRevealFilesAndOpenOnlyWebAddresses) {
    ContextItemRow file({ContextType::file, "~/bin/run.sh", std::nullopt, 60}, &workspace);
    auto menu = file.menu();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text().toStdString(), "Show in File Manager");
    menu->actions()[0]->trigger();
    ASSERT_EQ(workspace.revealedFiles.size(), 1u);
    EXPECT_TRUE(workspace.revealedFiles[0].ends_with("/bin/run.sh"));

    ContextItemRow web({ContextType::url, "https://example.org/a", std::nullopt, 60}, &workspace);
    web.menu()->actions()[0]->trigger();
    EXPECT_EQ(workspace.openedURLs, (std::vector<std::string>{"https://example.org/a"}));

    ContextItemRow script({ContextType::url, "javascript:alert(1)", std::nullopt, 60}, &workspace);
    auto scriptMenu = script.menu();
    ASSERT_EQ(scriptMenu->actions().size(), 1);
    EXPECT_EQ(scriptMenu->actions()[0]->text().toStdString(), "Copy");

    ContextItemRow title({ContextType::title, "<img src=/etc/passwd>", std::nullopt, 60}, &workspace);
    EXPECT_EQ(title.menu()->actions().size(), 1);
    EXPECT_EQ(title.findChild<QLabel*>()->textFormat(), Qt::PlainText);
}

}  // namespace
}  // namespace kelto
