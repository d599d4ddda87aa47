/*
 * Checks ProgramActions, one set of QActions for windows, setup, update, quit and pausing that
 * menus and MenuRow widgets share. The first fixture builds it without tracking and counts quit
 * calls. The pause test gives it the fixture's engine and checks how the pause heading, the
 * choices and the resume action hide and show as the engine pauses.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QWidget>

#include "menu_bar_fixture.h"
#include "menubar/menu_row.h"
#include "menubar/program_actions.h"
#include "platform/fake/fake_user_defaults.h"
#include "shell/kit/preferences.h"
#include "shell/window_router.h"

namespace kelto {
namespace {

// Members are built in declaration order, so defaults, preferences, router and quits all exist
// before actions refers to them.
struct ProgramActionsTest : ::testing::Test {
    platform::FakeUserDefaults defaults;
    kit::Preferences preferences{defaults};
    WindowRouter router;
    int quits = 0;
    ProgramActions actions{{.router = router,
                            .preferences = preferences,
                            .quit = [this] { ++quits; }}};
};

TEST_F(ProgramActionsTest, OneSetOfActionsServesEveryMenuAndFollowsTheSetup) {
    QMenu tray;
    actions.addWindowsAndQuit(tray);
    QWidget popover;
    // The row's title comes from the shared action's text.
    MenuRow row(actions.finishSetup(), nullptr, &popover);
    EXPECT_TRUE(tray.actions().contains(actions.finishSetup()));
    EXPECT_TRUE(actions.finishSetup()->isVisible());
    EXPECT_EQ(row.title(), QStringLiteral("Finish Setup…"));
    // Without an updater the update check is hidden everywhere.
    EXPECT_FALSE(actions.update()->isVisible());

    // Completing onboarding through preferences hides finishSetup, the same action the tray menu
    // holds.
    preferences.set("onboarding.completed", true);
    EXPECT_FALSE(actions.finishSetup()->isVisible());

    // The row shows what the action says and does what it does.
    actions.openMain()->setEnabled(false);
    MenuRow open(actions.openMain(), nullptr, &popover);
    EXPECT_FALSE(open.isEnabled());
    actions.openMain()->setEnabled(true);
    EXPECT_TRUE(open.isEnabled());
    MenuRow quit(actions.quit(), nullptr, &popover);
    // Clicking the row triggers the action, which calls the fixture's quit lambda once.
    quit.click();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(actions.quit()->shortcut(), ProgramActions::quitKeys());
    EXPECT_FALSE(ProgramActions::quitKeys().isEmpty());
    // Without tracking there is nothing to pause.
    EXPECT_TRUE(actions.pauseChoices().empty());
    EXPECT_EQ(actions.resume(), nullptr);
}

class ProgramPauseMenuTest : public testing::MenuBarTest {};

TEST_F(ProgramPauseMenuTest, ThePauseChoicesComeUnderTheirHeadingAndGiveWayToResume) {
    kit::Preferences preferences{defaults};
    WindowRouter router;
    // quit is left empty; tracking is what differs from the first fixture.
    ProgramActions actions{
        {.router = router, .preferences = preferences, .tracking = engine.get(), .quit = {}}};
    QMenu menu;
    actions.addPauseChoices(menu);
    const QList<QAction*> items = menu.actions();
    // The menu holds the heading, every pause choice and resume, so it has two more entries than
    // there are choices.
    ASSERT_EQ(items.size(), static_cast<qsizetype>(actions.pauseChoices().size() + 2));
    EXPECT_EQ(items.front(), actions.pauseHeading());
    EXPECT_EQ(items.front()->text(), QStringLiteral("Pause Tracking"));
    EXPECT_FALSE(items.front()->isEnabled());
    EXPECT_TRUE(items.front()->isVisible());
    EXPECT_EQ(items.back(), actions.resume());
    EXPECT_FALSE(actions.resume()->isVisible());

    // Triggering the first choice pauses the engine. After settle, the heading and choices are
    // hidden and resume is shown.
    actions.pauseChoices().front()->trigger();
    settle();
    EXPECT_FALSE(actions.pauseHeading()->isVisible());
    EXPECT_FALSE(actions.pauseChoices().front()->isVisible());
    EXPECT_TRUE(actions.resume()->isVisible());
}

}  // namespace
}  // namespace kelto
