#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tracking/providers/automation_access.h"

namespace kelto {

// One item of the popover's column, top to bottom.
enum class PopoverItem {
    startupError,
    currentActivity,
    notice,
    accessibilityPrompt,
    browserRestartNotice,
    automationPrompt,
    todayDivider,
    todaySummary,
    nextEvent,
    divider,
    pauseMenu,
    finishSetup,
    openMain,
    settings,
    update,
    quitDivider,
    quit,
};

// What decides which items the popover shows.
struct PopoverFacts {
    bool startupFailed = false;
    // Saving what is recorded has kept failing for a while (the database row, above the rest).
    bool savingFails = false;
    bool hasTracking = false;
    bool hasDatabase = false;
    bool hasCalendar = false;
    bool calendarAuthorized = false;
    bool accessibilityTrusted = true;
    // The browser in front gives its web pages only once it is started again.
    bool browserNeedsRestart = false;
    // An installed scripting target being recorded right now still lacks its permission.
    bool automationTargetNeedsAccess = false;
    bool onboardingCompleted = false;
    bool updatesAvailable = false;
};

// The items in the order they appear. At most one permission prompt: the scripting prompt
// waits until the accessibility bus is on, and so does the notice of a browser to restart.
std::vector<PopoverItem> popoverItems(const PopoverFacts& facts);

// Whether a scripting target in this state is worth asking about: a refusal is answered with
// the settings button, an undecided one with a request; anything else shows no prompt.
bool needsAccess(AutomationPermission permission);

}  // namespace kelto
