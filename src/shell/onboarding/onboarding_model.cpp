/*
 * Holds the state of the first-run setup pages and moves through them. Permissions and calendar
 * access are read again whenever those services report a change. Each reading copies the current
 * State, changes it, and passes it to kit::publish with a callback that emits changed. Slow
 * lookups run through runInBackground on the environment's thread pool: the running browsers,
 * whether the desktop shows folders, and saving the work hours. advance moves to the next page in
 * State::steps. It saves the chosen work hours when leaving that page, and on the last page it
 * marks setup complete and emits finished.
 */
#include "shell/onboarding/onboarding_model.h"

#include <QPointer>

#include <algorithm>
#include <QThreadPool>

#include "schedules/schedule_store.h"
#include "shell/kit/formatting.h"
#include "shell/kit/localization.h"
#include "shell/kit/preferences.h"
#include "shell/kit/run_in_background.h"
#include "shell/permissions_manager.h"
#include "shell/ui_preferences.h"
#include "storage/app_database.h"
#include "storage/work_hours.h"
#include "tracking/tracking_engine.h"
#include "shell/kit/publish.h"

namespace kelto {

OnboardingModel::OnboardingModel(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
    state_.calendarFolder = services_.calendarFolder;
    // The first reading happens before the permissions connection exists, so the handler never
    // treats it as a change.
    read();
    lookForBrowsersToRestart();
    connect(&services_.permissions, &PermissionsManager::changed, this, [this] {
        const auto wasTrusted = state_.accessibilityTrusted;
        read();
        // The browser list is looked up again only when trust flips, not on every permission
        // change.
        if (wasTrusted != state_.accessibilityTrusted) lookForBrowsersToRestart();
        // Only a change from untrusted to trusted moves on (the first reading is no change),
        // and only from the page that asks for it.
        if (wasTrusted == false && state_.accessibilityTrusted == true &&
            state_.step == Step::accessibility) {
            advance();
        }
    });
    // Without a calendar service, calendar access is never read and keeps its initial value.
    if (services_.calendar) {
        connect(services_.calendar, &CalendarService::accessChanged, this, &OnboardingModel::read);
    }
}

OnboardingModel::~OnboardingModel() = default;

void OnboardingModel::read() {
    // Starting from a copy carries over the fields this method does not read: the step, the
    // choice, the browsers and the folder.
    State next = state_;
    const auto& permissions = services_.permissions.state();
    next.accessibilityTrusted = permissions.accessibilityTrusted;
    next.suggestsRelaunch = permissions.suggestsRelaunch;
    next.automationTargets = services_.permissions.automationTargets();
    if (services_.calendar) next.calendarAccess = services_.calendar->access();
    kit::publish(state_, std::move(next), [this] { emit changed(); });
}

void OnboardingModel::lookForBrowsersToRestart() {
    // Without a lookup service, the browser list stays as it is.
    if (!services_.browsersToRestart) return;
    kit::runInBackground(
        this, services_.environment.threadPool(), services_.browsersToRestart,
        [this](std::vector<std::string> browsers) {
            // Built from state_ as it is when the result arrives, so changes made in the meantime
            // are kept.
            State next = state_;
            next.browsersToRestart = std::move(browsers);
            kit::publish(state_, std::move(next), [this] { emit changed(); });
        },
        {.message = "Could not list the running browsers", .category = "tracking", .handler = {}});
}

std::vector<OnboardingModel::Step> OnboardingModel::State::steps() const {
    // position and advance search this list with lower_bound and upper_bound, so it must stay
    // ascending in Step's order.
    std::vector<Step> steps{Step::welcome, Step::accessibility};
    // Nothing to allow, nothing to say.
    if (!automationTargets.empty()) steps.push_back(Step::automation);
    steps.insert(steps.end(), {Step::workHours, Step::calendar, Step::done});
    return steps;
}

int OnboardingModel::State::position() const {
    const auto all = steps();
    // A page left out after it showed counts where it stood.
    auto at = std::lower_bound(all.begin(), all.end(), step);
    return static_cast<int>(at - all.begin());
}

void OnboardingModel::advance() {
    // The work hours are saved when the workHours page is left, before the step moves on.
    if (state_.step == Step::workHours) saveWorkHours();
    // On the last page the step stays unchanged; only the preference and the finished signal
    // follow.
    if (state_.step == Step::done) {
        services_.preferences.set(UIPreferences::onboardingCompleted, true);
        emit finished();
        return;
    }
    const auto steps = state_.steps();
    // upper_bound gives the first listed step after the current one; for example, accessibility
    // goes to workHours when there are no automation targets. Because done returns above, a later
    // step always exists.
    state_.step = *std::upper_bound(steps.begin(), steps.end(), state_.step);
    emit changed();
}

QString OnboardingModel::choiceTitle(WorkHoursChoice choice, const Calendar& calendar) {
    // This choice has no hours, so the calendar goes unused.
    if (choice == WorkHoursChoice::always) return kit::L("All the time");
    const bool weekdays = choice == WorkHoursChoice::weekdays;
    // Both presets keep the same hours every day.
    const WeeklySchedule::Window& window =
        (weekdays ? WorkHours::weekdaysNineToFive : WorkHours::everyDayNineToFive).front();
    const QString hours = kit::format::timeRange(kit::format::timeOfDay(window.startMinute, calendar),
                                                 kit::format::timeOfDay(window.endMinute, calendar));
    return weekdays ? kit::L("Weekdays, %@", hours) : kit::L("Every day, %@", hours);
}

void OnboardingModel::setWorkHours(WorkHoursChoice choice) {
    // The same choice emits no change.
    if (state_.workHours == choice) return;
    state_.workHours = choice;
    emit changed();
}

void OnboardingModel::requestAccessibility() {
    // The granted trust arrives later through the permissions changed signal, whose handler
    // advances from this page.
    services_.permissions.requestAccessibility();
    services_.permissions.openAccessibilitySettings();
}

void OnboardingModel::requestCalendarAccess() {
    if (services_.calendar) services_.calendar->requestAccess();
}

void OnboardingModel::openCalendarSettings() {
    if (!services_.calendar) return;
    // Opening also makes the folder, so the one named is there either way.
    services_.calendar->openSettings();
    // Without a workspace or a named folder there is nothing to check, so the unopened-folder
    // field stays as it was.
    if (!services_.workspace || !services_.calendarFolder) return;
    kit::runInBackground(
        this, services_.environment.threadPool(),
        [workspace = services_.workspace] { return workspace->showsFolders(); },
        [this](bool shows) {
            State next = state_;
            // When the desktop cannot show folders, the calendar folder is kept for the page to
            // print; otherwise it is cleared.
            next.unopenedFolder = shows ? std::nullopt : services_.calendarFolder;
            kit::publish(state_, std::move(next), [this] { emit changed(); });
        });
}

void OnboardingModel::saveWorkHours() {
    // "All the time" saves nothing and leaves the stored work hours untouched, and so does a
    // missing database.
    if (state_.workHours == WorkHoursChoice::always || !services_.database) return;
    const auto& windows = state_.workHours == WorkHoursChoice::weekdays
                              ? WorkHours::weekdaysNineToFive
                              : WorkHours::everyDayNineToFive;
    // The preset first, so that switching on enables exactly it; a failure stops there, is
    // logged, and the setup goes on regardless.
    kit::runInBackground(
        this, services_.environment.threadPool(),
        [database = services_.database, windows] {
            // A store of its own over the shared database, writing the preset and then the enabled
            // flag.
            ScheduleStore store(*database);
            store.saveWorkHours(windows);
            store.setWorkHoursEnabled(true);
        },
        [tracking = QPointer<TrackingEngine>(services_.tracking)] {
            // The guarded pointer is null if the tracking engine is gone by the time the save
            // finishes, so the refresh then does nothing.
            if (tracking) tracking->refresh();
        },
        {.message = "Could not save the work hours", .category = "database", .handler = {}});
}

}  // namespace kelto
