/*
 * Tests MenuBarView, the popover, built over the PopoverTest fixture's engine, permissions,
 * updater, calendar and preferences, with a WindowRouter whose windows the test owns. Most tests
 * fix up some state, call show, and compare the ordered list from items() or the texts and rows
 * the user can see. Clicks on rows and buttons are checked against the engine's pause and
 * track-anyway times, the router's opened windows and the quit action. The keyboard tests use
 * helpers that tab through controls and test for the focus ring, checking that Return and keypad
 * Enter press only a control whose focus is shown, and that a held key presses once.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <algorithm>

#include "menu_bar_fixture.h"
#include "menubar/menu_bar_title.h"
#include "menubar/menu_bar_view.h"
#include "menubar/menu_row.h"
#include "menubar/pause_menu_view.h"
#include "projects/project_fixture.h"
#include "shell/kit/elided_label.h"
#include "shell/kit/focus_ring.h"
#include "shell/window_router.h"
#include "support/tab_round.h"

namespace kelto {
namespace {

using enum PopoverItem;
using testing::kBase;

// The rows below the status section whenever the database opened; withRows appends them to an
// expected head.
const std::vector<PopoverItem> kRows{divider, pauseMenu, openMain, settings, quitDivider, quit};

std::vector<PopoverItem> withRows(std::vector<PopoverItem> head) {
    head.insert(head.end(), kRows.begin(), kRows.end());
    return head;
}

// The popover over the engine of the tracking tests, with fake permissions, updates and
// calendar around it.
class MenuBarViewTest : public testing::PopoverTest {
protected:
    void SetUp() override {
        PopoverTest::SetUp();
        // Each open of the main window is counted, and the window made is owned by the fixture.
        router.registerWindow(WindowRouter::main, [this] {
            ++mainOpened;
            return madeWindow();
        });
    }
    void TearDown() override {
        // The popover goes first, as it was built over the router, the preferences and the
        // fixture's services.
        view.reset();
        windows.clear();
        PopoverTest::TearDown();
    }

    // A window the router opens, gone with the test.
    QWidget* madeWindow() {
        // Kept in the fixture so each window lives until TearDown while the router holds only a
        // raw pointer.
        windows.push_back(std::make_unique<QWidget>());
        return windows.back().get();
    }

    void show(std::optional<std::string> startupError = std::nullopt,
              MenuBarTitle* title = nullptr) {
        MenuBarView::Services popover = services(startupError);
        // A title is attached only when the database opened; with a startup error any given title
        // is ignored.
        if (!startupError) popover.title = title;
        view = std::make_unique<MenuBarView>(
            popover, router, preferences,
            MenuBarView::Actions{.quit = [this] { ++quits; }, .relaunch = [] {}}, modelClock());
        view->show();
        // Lets the popover's first reads arrive before the test looks at it.
        settleView();
    }
    void settleView() { settlePopover(); }
    // Every word the popover shows now: labels, rows and buttons.
    QStringList visibleTexts() const {
        QStringList out;
        for (auto* label : view->findChildren<QLabel*>()) {
            // isVisibleTo leaves out widgets inside a collapsed or hidden section even though they
            // exist as children.
            if (label->isVisibleTo(view.get())) out << label->text();
        }
        for (auto* row : view->findChildren<MenuRow*>()) {
            if (row->isVisibleTo(view.get())) out << row->title();
        }
        for (auto* button : view->findChildren<QPushButton*>()) {
            if (button->isVisibleTo(view.get())) out << button->text();
        }
        return out;
    }
    QPushButton* buttonTitled(const QString& text) const {
        for (auto* button : view->findChildren<QPushButton*>()) {
            if (button->text() == text && button->isVisibleTo(view.get())) return button;
        }
        return nullptr;
    }
    MenuRow* rowTitled(const QString& title) {
        for (auto* row : view->findChildren<MenuRow*>()) {
            if (row->title() == title && row->isVisibleTo(view.get())) return row;
        }
        return nullptr;
    }

    // Shown as the active window, which takes the keys as the tray's popup does.
    void showActive() {
        show();
        view->activateWindow();
        // Without an active window, simulated keys would not reach the popover's controls.
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    }
    // Every control the popover shows, top to bottom.
    std::vector<QWidget*> controls() const {
        std::vector<QWidget*> out;
        for (auto* button : view->findChildren<QAbstractButton*>()) {
            if (button->isVisibleTo(view.get())) out.push_back(button);
        }
        // Sorted by the top edge in popover coordinates; stable, so controls on one line keep the
        // findChildren order.
        std::stable_sort(out.begin(), out.end(), [&](QWidget* a, QWidget* b) {
            return a->mapTo(view.get(), QPoint()).y() < b->mapTo(view.get(), QPoint()).y();
        });
        return out;
    }
    // The controls Tab reaches, from the topmost, each with the ring around it.
    std::vector<QWidget*> walk() {
        const auto top = controls();
        // Starts from the topmost control, or from no widget when none is visible.
        return testing::tabRound(*view, top.empty() ? nullptr : top.front(), 50);
    }
    // Whether `target` has the focus with the ring around it.
    bool showsFocus(const QWidget* target) const {
        // Focus alone is not enough: the popover's single FocusRing must be drawn around the same
        // widget.
        return QApplication::focusWidget() == target &&
               view->findChild<kit::FocusRing*>()->target() == target;
    }
    // Presses Tab until `target` has the focus and shows it; whether it came.
    bool tabTo(const QWidget* target) {
        // At most 50 presses, each sent to the focused widget, or to the popover when nothing has
        // focus.
        for (int i = 0; i < 50 && !showsFocus(target); ++i) {
            QWidget* from = QApplication::focusWidget();
            QTest::keyClick(from ? from : view.get(), Qt::Key_Tab);
        }
        return showsFocus(target);
    }
    // Presses a key on the focused control and releases it as the keyboard does.
    static void keyClick(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    // Holds the key down long enough for the keyboard to repeat it twice.
    static void keyHeld(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QWidget* focused = QApplication::focusWidget();
        // One real press, two release and press pairs flagged as auto-repeat, then the real
        // release.
        QTest::simulateEvent(focused, true, key, modifiers, {}, false);
        for (int repeat = 0; repeat < 2; ++repeat) {
            QTest::simulateEvent(focused, false, key, modifiers, {}, true);
            QTest::simulateEvent(focused, true, key, modifiers, {}, true);
        }
        QTest::simulateEvent(focused, false, key, modifiers, {}, false);
    }

    std::vector<std::unique_ptr<QWidget>> windows;
    WindowRouter router;
    // How many times the router opened the main window.
    int mainOpened = 0;
    // How many times the quit action ran, by key or by row.
    int quits = 0;
    std::unique_ptr<MenuBarView> view;
};

TEST_F(MenuBarViewTest, AStartUpErrorLeavesTheErrorAndTheRows) {
    defaults.set("onboarding.completed", false);
    // The markup is there to check that the message is shown as plain text, not rendered.
    show("disk I/O error <b>&</b>");
    // With the database unopened, the activity, today and pause sections are gone and the
    // unfinished onboarding adds Finish Setup.
    EXPECT_EQ(view->items(), (std::vector<PopoverItem>{startupError, divider, finishSetup, openMain,
                                                       settings, quitDivider, quit}));
    bool found = false;
    for (auto* label : view->findChildren<QLabel*>()) {
        if (label->text() == "Can't open the database: disk I/O error <b>&</b>") {
            found = label->textFormat() == Qt::PlainText;
        }
    }
    EXPECT_TRUE(found);
    rowTitled("Open Kelto")->click();
    EXPECT_EQ(mainOpened, 1);
}

TEST_F(MenuBarViewTest, OnePermissionPromptAtATime) {
    // The file manager is recorded and its scripting permission is undecided.
    workspace.setFrontmost(platform::RunningApplication{3, "com.apple.finder", "Files"});
    passAt(0);
    scripts->setPermission("com.apple.finder", platform::AutomationScripts::kConsentRequired);
    makePermissions({"com.apple.finder"});
    trust->setTrusted(false);
    // Accessibility is untrusted and scripting undecided, so both prompts could apply; only one
    // may show.
    permissions->refresh();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return permissions->state().accessibilityTrusted == false &&
                   permissions->automationStatus("com.apple.finder") ==
                       AutomationPermission::notDetermined;
        },
        10000));
    show();
    // The accessibility prompt wins while both are pending.
    EXPECT_EQ(view->items(),
              withRows({currentActivity, accessibilityPrompt, todayDivider, todaySummary}));

    // With the bus on, the scripting prompt takes its place.
    trust->setTrusted(true);
    permissions->refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return permissions->state().accessibilityTrusted == true; }, 5000));
    EXPECT_EQ(view->items(),
              withRows({currentActivity, automationPrompt, todayDivider, todaySummary}));
    ASSERT_NE(buttonTitled("Allow…"), nullptr);

    // Asked, the user refuses: the button opens the settings.
    scripts->setAnswerWhenAsked(platform::AutomationScripts::kDenied);
    // The fake answers "denied" when asked, so the prompt turns into a settings link.
    buttonTitled("Allow…")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return buttonTitled("Open Settings") != nullptr; }, 5000));
    buttonTitled("Open Settings")->click();
    // The link opens the privacy settings exactly once.
    EXPECT_EQ(privacy->opened.size(), 1u);
}

TEST_F(MenuBarViewTest, AnUpdateWaitingWithoutAnUpdaterShowsNoRowAndWithOneOffersIt) {
    show();
    // A pending update with no updater configured adds no row.
    EXPECT_EQ(std::count(view->items().begin(), view->items().end(), update), 0);

    view.reset();
    updater->signingKey = true;
    updates = std::make_unique<UpdateManager>(true, updater, nullptr);
    // The markup in the version checks that it reaches the row title literally.
    updater->driver->willHandleShowingUpdate(false, "2.0 <b>", false);
    show();
    auto* row = rowTitled("Install Kelto 2.0 <b>…");
    ASSERT_NE(row, nullptr);
    row->click();
    // The row hands the install to the updater, seen as one check.
    EXPECT_EQ(updater->checks, 1);
}

TEST_F(MenuBarViewTest, PausedShowsTheSentenceAndOnlyResume) {
    passAt(0);
    show();
    auto* pause = view->findChild<PauseMenuView*>();
    pause->header()->click();
    ASSERT_TRUE(pause->choiceRows().front()->isVisibleTo(view.get()));
    // The first choice is 15 minutes: 900 s on top of kBase.
    pause->choiceRows().front()->click();  // 15 minutes
    settleView();
    EXPECT_EQ(engine->pausedUntil(), kBase + 900);
    EXPECT_FALSE(pause->choiceRows().front()->isVisibleTo(view.get()));
    EXPECT_TRUE(pause->resumeRow()->isVisibleTo(view.get()));
    EXPECT_FALSE(pause->header()->isVisibleTo(view.get()));
    // Paused, no prompt or notice is added; the status section keeps only the activity and today.
    EXPECT_EQ(view->items(), withRows({currentActivity, todayDivider, todaySummary}));
}

TEST_F(MenuBarViewTest, OutsideWorkHoursTheNoticeSpeaks) {
    workHoursOnTuesday(0, 60);
    passAt(0);
    show();
    // Outside the set hours the notice replaces the current activity row.
    EXPECT_EQ(view->items(), withRows({notice, todayDivider, todaySummary}));
    ASSERT_NE(buttonTitled("Track Anyway for 1 Hour"), nullptr);
    buttonTitled("Track Anyway for 1 Hour")->click();
    settleView();
    // Tracking anyway for an hour ends 3600 s after kBase.
    EXPECT_EQ(engine->trackAnywayUntil(), kBase + 3600);

    ASSERT_NE(buttonTitled("Stop"), nullptr);
    buttonTitled("Stop")->click();
    settleView();
    // The same button, now titled Stop, clears the track-anyway time.
    EXPECT_EQ(engine->trackAnywayUntil(), std::nullopt);
}

TEST_F(MenuBarViewTest, ItsOwnWordsShowAndItsRowsOpenTheirWindows) {
    int onboardingOpened = 0;
    int settingsOpened = 0;
    router.registerWindow(WindowRouter::onboarding, [&] {
        ++onboardingOpened;
        return madeWindow();
    });
    router.registerWindow(WindowRouter::settings, [&] {
        ++settingsOpened;
        return madeWindow();
    });
    defaults.set("onboarding.completed", false);
    trust->setTrusted(false);
    makePermissions();
    permissions->refresh();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return permissions->state().accessibilityTrusted == false; }, 10000));
    passAt(0);
    show();
    const QStringList texts = visibleTexts();
    for (const char* text : {"Allow Access…", "Today", "Pause Tracking", "Finish Setup…",
                             "Open Kelto", "Settings…", "Quit Kelto"}) {
        EXPECT_TRUE(texts.contains(text)) << text << " in " << texts.join("|").toStdString();
    }
    // Pause choices and the resume row stay hidden until asked for.
    for (const char* text : {"For 1 Hour", "Until Tomorrow", "Until I Resume", "Resume Tracking"}) {
        EXPECT_FALSE(texts.contains(text)) << text;
    }

    rowTitled("Pause Tracking")->click();
    for (const char* text : {"For 15 Minutes", "For 1 Hour", "Until Tomorrow", "Until I Resume"}) {
        EXPECT_NE(rowTitled(text), nullptr) << text;
    }
    rowTitled("Until I Resume")->click();
    settleView();
    // Until I Resume pauses to kDistantFuture, and the resume row replaces the pause header.
    EXPECT_EQ(engine->pausedUntil(), kDistantFuture);
    ASSERT_NE(rowTitled("Resume Tracking"), nullptr);
    EXPECT_EQ(rowTitled("Pause Tracking"), nullptr);
    rowTitled("Resume Tracking")->click();
    settleView();
    EXPECT_EQ(engine->pausedUntil(), std::nullopt);

    rowTitled("Finish Setup…")->click();
    EXPECT_EQ(onboardingOpened, 1);
    rowTitled("Settings…")->click();
    EXPECT_EQ(settingsOpened, 1);
    // None of the rows pressed here opens the main window.
    EXPECT_EQ(mainOpened, 0);
}

TEST_F(MenuBarViewTest, ALongHeadingIsOneElidedLineWithTheWholeTextInItsTooltip) {
    MenuBarTitle title(*database, *engine, defaults, modelClock());
    title.start();
    passAt(0);
    passAt(4);
    database->pool().write([&](db::Connection& c) {
        Project p;
        p.id = "p";
        // A 10000-character name, far wider than the popover, so the heading must elide it.
        p.name = std::string(10000, 'W') + " end";
        db::save(c, p);
        db::execute(c, "UPDATE activity_segment SET project_id = 'p'");
    });
    defaults.set("menuBar.format", std::string("project"));
    show(std::nullopt, &title);
    auto* heading = view->findChild<kit::ElidedLabel*>("heading");
    ASSERT_TRUE(QTest::qWaitFor([&] { return heading->isVisibleTo(view.get()); }, 5000));
    EXPECT_TRUE(heading->isElided());
    // One elided line: no taller than two lines of its font, the full name in the tooltip, and the
    // popover keeps its fixed width.
    EXPECT_LE(heading->height(), 2 * heading->fontMetrics().height());
    EXPECT_TRUE(heading->toolTip().contains("WWWWWWWW"));
    EXPECT_EQ(view->width(), MenuBarView::kWidth);
}

TEST_F(MenuBarViewTest, AMeetingInTwentyMinutesEndsTheStatusSection) {
    // Starts 20 minutes after kBase and lasts half an hour.
    addEvent("Design review", kBase + 20 * 60, 1800);
    passAt(0);
    show();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::count(view->items().begin(), view->items().end(), nextEvent) == 1; },
        10000));
    // The next event closes the status section, after the today summary.
    EXPECT_EQ(view->items(), withRows({currentActivity, todayDivider, todaySummary, nextEvent}));
    bool shown = false;
    for (auto* label : view->findChildren<QLabel*>()) {
        shown = shown || (label->text() == "in 20 min" && label->isVisibleTo(view.get()));
    }
    EXPECT_TRUE(shown);
}

TEST_F(MenuBarViewTest, TodayReadsZeroUntilSomethingRunsThenCountsTheOpenActivity) {
    show();
    auto visibleTexts = [&] {
        std::vector<std::string> out;
        for (auto* label : view->findChildren<QLabel*>()) {
            if (label->isVisibleTo(view.get()) && !label->text().isEmpty()) {
                out.push_back(label->text().toStdString());
            }
        }
        return out;
    };
    auto has = [](const std::vector<std::string>& texts, const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    auto texts = visibleTexts();
    // Before any pass the total is 0s and the summary says nothing is tracked.
    EXPECT_TRUE(has(texts, "0s"));
    EXPECT_TRUE(has(texts, "Nothing tracked yet today."));

    passAt(0);
    // 630 s is 10 min 30 s, which reads as 10m.
    clock = kBase + 630;
    view->hide();
    view->show();  // reopened: reads again and restarts the clock
    settleView();
    texts = visibleTexts();
    // The same 10m appears in the clock, the today total and the activity's row.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "10m"), 3);  // the clock, the total, the row
    EXPECT_FALSE(has(texts, "Nothing tracked yet today."));
}

TEST_F(MenuBarViewTest, TheTitleIsTheHeadingWhileItHasText) {
    MenuBarTitle title(*database, *engine, defaults, modelClock());
    title.start();
    show(std::nullopt, &title);
    auto heading = [&]() -> QLabel* {
        auto* label = view->findChild<QLabel*>("heading");
        return label && label->isVisibleTo(view.get()) ? label : nullptr;
    };
    // No format is set yet, so the title has no text and the heading is hidden.
    EXPECT_EQ(heading(), nullptr);  // the icon format: no text

    passAt(0);
    // 3900 s is 65 minutes, which reads as 1h 05m.
    clock = kBase + 3900;
    defaults.set("menuBar.format", std::string("todayTotal"));
    settleReads();
    ASSERT_NE(heading(), nullptr);
    EXPECT_EQ(heading()->text().toStdString(), "1h 05m");
}

TEST_F(MenuBarViewTest, QuitKeysEndTheProgram) {
    show();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    // Ctrl+Q runs the quit action, as the Quit row does.
    QTest::keyClick(view.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits, 1);
    rowTitled("Quit Kelto")->click();
    EXPECT_EQ(quits, 2);
}

// One key to try, with the name shown in a failing expectation.
struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// The keys that should press a focused row: Space, Return and keypad Enter.
const KeyCase kActivatingKeys[] = {
    {"Space", Qt::Key_Space, Qt::NoModifier},
    {"Return", Qt::Key_Return, Qt::NoModifier},
    {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
};

TEST_F(MenuBarViewTest, ReturnAndEnterPressTheFocusedRowOnceAsSpaceDoes) {
    showActive();
    MenuRow* quit = rowTitled("Quit Kelto");
    ASSERT_NE(quit, nullptr);
    ASSERT_TRUE(tabTo(quit));
    for (const KeyCase& c : kActivatingKeys) {
        SCOPED_TRACE(c.name);
        const int before = quits;
        keyClick(c.key, c.modifiers);
        // A tap presses once.
        EXPECT_EQ(quits, before + 1);
        keyHeld(c.key, c.modifiers);
        // Held down, the key presses once more only: its auto-repeats are ignored.
        EXPECT_EQ(quits, before + 2);
        // Pressing Quit here only counts, so the row keeps the focus for the next key.
        EXPECT_EQ(QApplication::focusWidget(), quit);
    }
}

// The window gives its first control the focus as it opens, and a click gives a button the focus,
// both without the ring: Return and Enter press neither. Tab shows where they go.
TEST_F(MenuBarViewTest, ReturnAndEnterPressNoFocusThatTheRingDoesNotShow) {
    workHoursOnTuesday(0, 60);
    passAt(0);
    showActive();
    QPushButton* button = buttonTitled("Track Anyway for 1 Hour");
    ASSERT_NE(button, nullptr);
    auto pressEnterKeys = [&] {
        for (const KeyCase& c : kActivatingKeys) {
            // Space presses a focused button whatever showed the focus, as everywhere.
            if (c.key != Qt::Key_Space) keyClick(c.key, c.modifiers);
        }
        settleView();
    };
    // The window gave the first control the focus as it opened, without the ring.
    ASSERT_EQ(QApplication::focusWidget(), button);
    pressEnterKeys();
    // Neither Return nor Enter pressed it.
    EXPECT_EQ(engine->trackAnywayUntil(), std::nullopt);

    QTest::mouseClick(button, Qt::LeftButton);
    settleView();
    ASSERT_EQ(engine->trackAnywayUntil(), kBase + 3600);
    // The click left the focus on the button, still without the ring.
    ASSERT_EQ(QApplication::focusWidget(), button);  // now "Stop"
    pressEnterKeys();
    // Still not pressed: Stop would have cleared the track-anyway time.
    EXPECT_EQ(engine->trackAnywayUntil(), kBase + 3600);

    // Reached by Tab, the focus is shown and Return presses Stop.
    ASSERT_TRUE(tabTo(button));
    keyClick(Qt::Key_Return, Qt::NoModifier);
    settleView();
    EXPECT_EQ(engine->trackAnywayUntil(), std::nullopt);
}

// The row that takes the place of the one pressed keeps the focus and shows it, rather than the
// next control down.
TEST_F(MenuBarViewTest, APauseOrResumeByKeyboardLeavesTheFocusOnTheRowInItsPlace) {
    passAt(0);
    showActive();
    auto* pause = view->findChild<PauseMenuView*>();
    ASSERT_TRUE(tabTo(pause->header()));
    // Return on the header opens the choices.
    keyClick(Qt::Key_Return, Qt::NoModifier);
    ASSERT_TRUE(tabTo(pause->choiceRows().front()));
    keyClick(Qt::Key_Return, Qt::NoModifier);
    settleView();
    ASSERT_EQ(engine->pausedUntil(), kBase + 900);
    // The resume row took the place of the pressed choice and has the focus shown.
    EXPECT_TRUE(showsFocus(pause->resumeRow()));

    keyClick(Qt::Key_Return, Qt::NoModifier);
    settleView();
    ASSERT_EQ(engine->pausedUntil(), std::nullopt);
    // Resuming brings back the header, which keeps the focus.
    EXPECT_TRUE(showsFocus(pause->header()));
}

// The pause choices, a notice's button and a permission prompt's button are on the way too.
TEST_F(MenuBarViewTest, TabReachesEveryControlInOrderWithItsFocusShownAndEnterPressesIt) {
    workHoursOnTuesday(0, 60);
    trust->setTrusted(false);
    makePermissions();
    permissions->refresh();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return permissions->state().accessibilityTrusted == false; }, 10000));
    passAt(0);
    showActive();
    ASSERT_NE(buttonTitled("Track Anyway for 1 Hour"), nullptr);
    ASSERT_NE(buttonTitled("Allow Access…"), nullptr);
    // The Tab order matches the controls sorted from top to bottom.
    EXPECT_EQ(walk(), controls());

    auto* pause = view->findChild<PauseMenuView*>();
    ASSERT_TRUE(tabTo(pause->header()));
    keyClick(Qt::Key_Return, Qt::NoModifier);
    ASSERT_TRUE(pause->choiceRows().front()->isVisibleTo(view.get()));
    const std::vector<QWidget*> expanded = walk();
    // Opening the choices adds them to the Tab order in their places.
    EXPECT_EQ(expanded, controls());
    for (MenuRow* choice : pause->choiceRows()) {
        EXPECT_NE(std::find(expanded.begin(), expanded.end(), choice), expanded.end())
            << choice->title().toStdString();
    }

    ASSERT_TRUE(tabTo(buttonTitled("Track Anyway for 1 Hour")));
    // Keypad Enter presses the button Tab reached.
    keyClick(Qt::Key_Enter, Qt::KeypadModifier);
    settleView();
    EXPECT_EQ(engine->trackAnywayUntil(), kBase + 3600);
}

}  // namespace
}  // namespace kelto
