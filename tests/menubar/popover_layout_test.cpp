/*
 * Checks popoverItems, which maps a PopoverFacts value to the ordered list of rows the popover
 * shows. Also checks needsAccess, which decides from an AutomationPermission whether the scripting
 * prompt appears. running builds the facts of a working start, and each case changes one or two
 * facts from there.
 */
#include <gtest/gtest.h>

#include "menubar/popover_layout.h"

namespace kelto {
namespace {

using enum PopoverItem;

// Sets five facts to true; every other field keeps the default that PopoverFacts gives it.
PopoverFacts running() {
    PopoverFacts facts;
    facts.hasTracking = facts.hasDatabase = facts.hasCalendar = facts.calendarAuthorized = true;
    facts.onboardingCompleted = true;
    return facts;
}

TEST(PopoverLayout, SectionsInOrderForEachSituation) {
    // Starts from default facts. The expected rows drop tracking, today and pause, and keep
    // finishSetup. With updates available, the update row also shows.
    PopoverFacts failed;
    failed.startupFailed = true;
    failed.updatesAvailable = true;

    PopoverFacts untrusted = running();
    untrusted.accessibilityTrusted = false;
    // The scripting prompt waits until the accessibility bus is on.
    untrusted.automationTargetNeedsAccess = true;

    PopoverFacts scripting = running();
    scripting.automationTargetNeedsAccess = true;

    // A browser that started before the bus was on: its restart notice, once the bus is on.
    PopoverFacts restart = scripting;
    restart.browserNeedsRestart = true;
    PopoverFacts restartUntrusted = untrusted;
    restartUntrusted.browserNeedsRestart = true;

    // When saving fails, startupError comes first, ahead of the current activity, and the usual
    // rows stay.
    PopoverFacts saving = running();
    saving.savingFails = true;

    // The expected rows lose nextEvent and gain finishSetup, placed between pauseMenu and
    // openMain.
    PopoverFacts firstRun = running();
    firstRun.onboardingCompleted = false;
    firstRun.calendarAuthorized = false;

    // Every running case ends in the same six rows; withTail appends them to the case's own head.
    const std::vector<PopoverItem> tail{divider, pauseMenu, openMain, settings, quitDivider, quit};
    auto withTail = [&](std::vector<PopoverItem> head) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    struct Case {
        const char* name;
        PopoverFacts facts;
        std::vector<PopoverItem> items;
    } cases[] = {
        {"start-up error", failed,
         {startupError, divider, finishSetup, openMain, settings, update, quitDivider, quit}},
        {"untrusted", untrusted,
         withTail({currentActivity, notice, accessibilityPrompt, todayDivider, todaySummary,
                   nextEvent})},
        {"scripting", scripting,
         withTail({currentActivity, notice, automationPrompt, todayDivider, todaySummary,
                   nextEvent})},
        {"browser to restart", restart,
         withTail({currentActivity, notice, browserRestartNotice, todayDivider, todaySummary,
                   nextEvent})},
        {"browser to restart, bus off", restartUntrusted,
         withTail({currentActivity, notice, accessibilityPrompt, todayDivider, todaySummary,
                   nextEvent})},
        {"saving fails", saving,
         withTail({startupError, currentActivity, notice, todayDivider, todaySummary,
                   nextEvent})},
        // No updater: no update row, whatever waits.
        {"normal day", running(),
         withTail({currentActivity, notice, todayDivider, todaySummary, nextEvent})},
        {"first run without calendar access", firstRun,
         {currentActivity, notice, todayDivider, todaySummary, divider, pauseMenu, finishSetup,
          openMain, settings, quitDivider, quit}},
    };
    // The whole list is compared, so order is tested as well as presence. For example, with the
    // bus off the accessibility prompt wins over both the automation prompt and the restart
    // notice.
    for (const auto& c : cases) EXPECT_EQ(popoverItems(c.facts), c.items) << c.name;
}

TEST(PopoverLayout, OnlyUndecidedOrRefusedScriptingAsksForAccess) {
    using P = AutomationPermission;
    EXPECT_TRUE(needsAccess(P::denied));
    EXPECT_TRUE(needsAccess(P::notDetermined));
    // Granted access, a target app that is not running and an unknown answer all keep the prompt
    // hidden.
    for (P p : {P::granted, P::appNotRunning, P::unknown}) EXPECT_FALSE(needsAccess(p));
}

}  // namespace
}  // namespace kelto
