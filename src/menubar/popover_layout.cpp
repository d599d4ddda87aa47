/*
 * Decides which items the popover's column shows and in what order, from a set of yes-or-no facts.
 * A failed startup shows only its error above the menu. Otherwise tracking adds the activity, the
 * notice, at most one prompt, and the summary and next event when their sources exist.
 */
#include "menubar/popover_layout.h"

namespace kelto {

std::vector<PopoverItem> popoverItems(const PopoverFacts& facts) {
    using enum PopoverItem;
    std::vector<PopoverItem> items;
    // Example: a failed startup without tracking or updates, with onboarding done, gives
    // startupError, divider, openMain, settings, quitDivider, quit.
    if (facts.startupFailed) {
        items.push_back(startupError);
    } else if (facts.hasTracking) {
        if (facts.savingFails) items.push_back(startupError);
        items.insert(items.end(), {currentActivity, notice});
        // The chain picks the first that applies: accessibility, then the browser restart, then
        // scripting.
        if (!facts.accessibilityTrusted) {
            items.push_back(accessibilityPrompt);
        } else if (facts.browserNeedsRestart) {
            items.push_back(browserRestartNotice);
        } else if (facts.automationTargetNeedsAccess) {
            items.push_back(automationPrompt);
        }
        if (facts.hasDatabase) items.insert(items.end(), {todayDivider, todaySummary});
        // An unauthorized calendar shows no next-event line at all.
        if (facts.hasCalendar && facts.calendarAuthorized) items.push_back(nextEvent);
    }
    items.push_back(divider);
    if (facts.hasTracking) items.push_back(pauseMenu);
    if (!facts.onboardingCompleted) items.push_back(finishSetup);
    items.insert(items.end(), {openMain, settings});
    if (facts.updatesAvailable) items.push_back(update);
    items.insert(items.end(), {quitDivider, quit});
    return items;
}

bool needsAccess(AutomationPermission permission) {
    // True for exactly these two states.
    return permission == AutomationPermission::denied ||
           permission == AutomationPermission::notDetermined;
}

}  // namespace kelto
