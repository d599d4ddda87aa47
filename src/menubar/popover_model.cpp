/*
 * Builds the popover's State from whichever services it was given. The constructor creates a
 * section model for each service that is present and routes their change signals to update(),
 * along with the permissions, updates, title and onboarding preference. update() gathers
 * PopoverFacts and lets popoverItems choose the items. It then drops sections whose model has
 * nothing to show, fills the heading, error text, restart notice and automation prompt, and hands
 * the result to kit::publish with the changed signal. setShown and holdActivity store their flag,
 * switch the section models on or off to match, and run update again.
 */
#include "menubar/popover_model.h"

#include <algorithm>

#include "calendar/calendar_service.h"
#include "menubar/current_activity_model.h"
#include "menubar/menu_bar_title.h"
#include "menubar/next_event_model.h"
#include "menubar/pause_menu_model.h"
#include "menubar/today_summary_model.h"
#include "menubar/tracking_notice_model.h"
#include "shell/browser_restart_notice.h"
#include "shell/kit/localization.h"
#include "shell/kit/preferences.h"
#include "shell/kit/publish.h"
#include "shell/permissions_manager.h"
#include "shell/ui_preferences.h"
#include "shell/update_manager.h"
#include "tracking/tracking_engine.h"

namespace kelto {

using kit::L;

PopoverModel::PopoverModel(Services services, kit::Preferences& preferences,
                           kit::Environment environment, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      preferences_(preferences),
      environment_(std::move(environment)) {
    // Every followed signal leads to a full update(); the generic lambda accepts each sender's own
    // signal pointer type.
    auto follow = [this](const auto* sender, auto signal) {
        connect(sender, signal, this, &PopoverModel::update);
    };
    // Activity, notice and pause models need the engine, and Today needs the database as well.
    // Without either, today_ stays null and today() returns null.
    if (TrackingEngine* tracking = services_.tracking) {
        activity_ = std::make_unique<CurrentActivityModel>(*tracking, environment_);
        notice_ = std::make_unique<TrackingNoticeModel>(*tracking, environment_);
        pause_ = std::make_unique<PauseMenuModel>(*tracking, environment_);
        if (AppDatabase* database = services_.database) {
            today_ = std::make_unique<TodaySummaryModel>(*database, *tracking, environment_);
        }
        follow(tracking, &TrackingEngine::currentChanged);
        follow(tracking, &TrackingEngine::browserToRestartChanged);
        follow(tracking, &TrackingEngine::saveErrorChanged);
        // activity_ and notice_ were created just above in this branch, so their pointers are
        // valid to connect.
        follow(activity_.get(), &CurrentActivityModel::changed);
        follow(notice_.get(), &TrackingNoticeModel::changed);
    }
    if (CalendarService* calendar = services_.calendar) {
        nextEvent_ = std::make_unique<NextEventModel>(*calendar, environment_);
        follow(calendar, &CalendarService::accessChanged);
        follow(nextEvent_.get(), &NextEventModel::changed);
    }
    if (MenuBarTitle* title = services_.title) follow(title, &MenuBarTitle::textChanged);
    // Permissions and updates are references in Services and so always present; they are followed
    // without a check.
    follow(&services_.permissions, &PermissionsManager::changed);
    follow(&services_.updates, &UpdateManager::changed);
    preferences_.onChange(UIPreferences::onboardingCompleted, this, [this] { update(); });
    // Fills state_ once, so state() holds a full state before any signal fires.
    update();
}

PopoverModel::~PopoverModel() = default;

void PopoverModel::setShown(bool shown) {
    // Repeating the current value does nothing, so the refresh, collapse and title reread below
    // run once per opening.
    if (shown == shown_) return;
    shown_ = shown;
    if (shown) {
        // The popover is kept between openings: each opening starts from the present.
        if (notice_) notice_->refresh();
        if (pause_) pause_->collapse();
        // The title reads the database again as the Today section does, so the heading and
        // Today agree whatever changed the stored activity meanwhile.
        if (services_.title) services_.title->refresh();
    }
    // The activity model runs exactly while the popover is shown.
    if (activity_) activity_->setActive(shown);
    // Today runs only while shown and not held. For example, shown with activityHeld_ true leaves
    // it inactive, so no read touches the stored activity.
    if (today_) today_->setActive(shown && !activityHeld_);
    update();
}

void PopoverModel::holdActivity(bool held) {
    if (held == activityHeld_) return;
    activityHeld_ = held;
    // Same rule as in setShown, recomputed with the new hold, so releasing the hold while shown
    // starts Today again.
    if (today_) today_->setActive(shown_ && !held);
    update();
}

void PopoverModel::requestAccessibility() {
    services_.permissions.requestAccessibility();
}

void PopoverModel::pressAutomation() {
    // The button acts only when a target still needs access. A denied status leads to the system
    // settings; any other status leads to a request for that bundle.
    auto target = automationTargetNeedingAccess();
    if (!target) return;
    auto& permissions = services_.permissions;
    if (permissions.automationStatus(target->bundleID) == AutomationPermission::denied) {
        permissions.openAutomationSettings();
    } else {
        permissions.requestAutomation(target->bundleID);
    }
}

std::optional<AutomationTarget> PopoverModel::automationTargetNeedingAccess() const {
    TrackingEngine* tracking = services_.tracking;
    // Without the engine or a current activity there is no recorded app, and so no target.
    if (!tracking || !tracking->current()) return std::nullopt;
    const auto& permissions = services_.permissions;
    const auto& targets = permissions.automationTargets();
    // Compares the current activity's appID with each target's bundleID; the first match is used.
    auto target = std::find_if(targets.begin(), targets.end(), [&](const AutomationTarget& t) {
        return t.bundleID == tracking->current()->appID;
    });
    if (target == targets.end()) return std::nullopt;
    // A matching target whose status no longer needs access gives no prompt.
    if (!needsAccess(permissions.automationStatus(target->bundleID))) return std::nullopt;
    return *target;
}

void PopoverModel::update() {
    // Also stored in facts below; a missing calendar counts as not authorized.
    const bool calendarAuthorized = services_.calendar && services_.calendar->isAuthorized();
    // The next event is fetched only while shown and allowed.
    if (nextEvent_) nextEvent_->setActive(shown_ && calendarAuthorized);

    PopoverFacts facts;
    facts.startupFailed = services_.startupError.has_value();
    facts.hasTracking = services_.tracking != nullptr;
    // The save error feeds both facts.savingFails and the error sentence built further down.
    const auto saveError = services_.tracking ? services_.tracking->saveError() : std::nullopt;
    facts.savingFails = saveError.has_value();
    // Today's section reads the stored activity: none while it is held.
    facts.hasDatabase = services_.database != nullptr && !activityHeld_;
    facts.hasCalendar = services_.calendar != nullptr;
    facts.calendarAuthorized = calendarAuthorized;
    // Not yet known: no prompt.
    facts.accessibilityTrusted = services_.permissions.state().accessibilityTrusted.value_or(true);
    const auto target = automationTargetNeedingAccess();
    facts.automationTargetNeedsAccess = target.has_value();
    const auto browser =
        services_.tracking ? services_.tracking->browserToRestart() : std::nullopt;
    facts.browserNeedsRestart = browser.has_value();
    facts.onboardingCompleted = preferences_.value(UIPreferences::onboardingCompleted);
    facts.updatesAvailable = services_.updates.isAvailable();

    // Sections with nothing to say take no room.
    auto isEmpty = [&](PopoverItem item) {
        // Only these three items can be dropped as empty; every other item the facts allow is
        // kept.
        switch (item) {
            case PopoverItem::currentActivity:
                return activity_->state().kind == CurrentActivityModel::State::Kind::hidden;
            case PopoverItem::notice:
                return notice_->state().card == TrackingNoticeModel::State::Card::none;
            case PopoverItem::nextEvent: return !nextEvent_->state().event.has_value();
            default: return false;
        }
    };
    State next;
    // popoverItems decides order and presence from the facts; this loop only removes empty
    // sections.
    for (PopoverItem item : popoverItems(facts)) {
        if (!isEmpty(item)) next.items.push_back(item);
    }
    // A held activity also hides the title as heading, matching the hold's rule for Today.
    if (services_.title && !activityHeld_) next.heading = services_.title->text();
    // A start-up error outranks a save error. Both use the startupError field, so at most one
    // sentence shows.
    if (services_.startupError) {
        next.startupError = L("Can't open the database: %@", *services_.startupError);
    } else if (saveError) {
        next.startupError = L("Could not save activity: %@", *saveError);
    }
    if (browser) next.browserRestart = browserRestartNotice({*browser});
    if (target) {
        // denied chooses both the button text and the flag, the same test pressAutomation branches
        // on.
        const bool denied = services_.permissions.automationStatus(target->bundleID) ==
                            AutomationPermission::denied;
        next.automation = AutomationPrompt{.bundleID = target->bundleID,
                                           .sentence = L("Allow Kelto to %@.", target->benefit),
                                           .button = denied ? L("Open Settings") : L("Allow…"),
                                           .denied = denied};
    }
    // Copied from the permissions state on every update, so it follows that state's changes.
    next.suggestsRelaunch = services_.permissions.state().suggestsRelaunch;
    kit::publish(state_, std::move(next), [this] { emit changed(); });
}

}  // namespace kelto
