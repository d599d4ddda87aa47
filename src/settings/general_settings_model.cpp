/*
 * Backs the General pane with one State snapshot, rebuilt from the preferences, the update
 * manager, the database and the environment's calendar. The constructor connects read() to the
 * preferences' and the updates' changed signals, so setters that write a preference do not touch
 * State themselves: the write comes back through read(). The login item is read and changed on the
 * thread pool, and only the completion, back on the GUI side, folds its result into State. Every
 * new State goes through kit::publish with a callback that emits changed().
 */
#include "settings/general_settings_model.h"

#include <cmath>

#include "core/date_format.h"
#include "shell/kit/localization.h"
#include "shell/kit/preferences.h"
#include "shell/kit/publish.h"
#include "shell/kit/qt_text.h"
#include "shell/kit/run_in_background.h"
#include "shell/update_manager.h"
#include "storage/app_database.h"

namespace kelto {
namespace {

using kit::L;
namespace Keys = TrackingPreferences;

// The full name of the calendar's first weekday, in its locale.
QString firstWeekdayName(const Calendar& calendar, Date now) {
    // Starts at midnight and steps forward a day at a time until the weekday is the calendar's
    // first weekday. For a Wednesday with Monday first, that is five steps: Thursday, Friday,
    // Saturday, Sunday, Monday. The bound of 7 ends the loop on the day it reached if no day
    // matches.
    Date day = calendar.startOfDay(now);
    for (int i = 0; i < 7 && calendar.components(day).weekday != calendar.firstWeekday(); ++i) {
        day = calendar.adding(CalendarUnit::day, 1, day);
    }
    // "EEEE" is the date-format pattern for the full weekday name.
    return kit::qtext(DateFormat::skeleton(day, "EEEE", calendar));
}

}  // namespace

QString secondsText(double seconds) {
    // Only exactly 1 takes the singular; any other value, 1.5 included, takes the plural with the
    // fraction cut toward zero, so 2.9 reads "2 seconds".
    if (seconds == 1) return L("1 second");
    // NaN, the infinities and magnitudes of 1e15 or more become 0, so the cast to int64 always has
    // a value in range.
    const auto whole = std::isfinite(seconds) && std::abs(seconds) < 1e15
                           ? static_cast<std::int64_t>(seconds)
                           : std::int64_t{0};
    return L("%lld seconds", whole);
}

GeneralSettingsModel::GeneralSettingsModel(SettingsServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
    // Set once, here: the tracking values in force when this run started, which needsRelaunch()
    // compares with the stored ones.
    state_.startedWith = services_.trackingInForce;
    connect(&services_.preferences, &kit::Preferences::changed, this, [this] { read(); });
    connect(&services_.updates, &UpdateManager::changed, this, [this] { read(); });
    // Fills the fields that can be read at once; the launch status arrives later from the pool.
    read();
    refreshLaunchStatus();
}

void GeneralSettingsModel::read() {
    // Starts from the current State, so fields read() does not set (startedWith and the launch
    // fields) carry over unchanged.
    State next = state_;
    const auto& defaults = services_.preferences.defaults();
    // Without a database the earlier deviceName is kept, which stays empty from construction.
    if (services_.database) next.deviceName = services_.database->localDevice().name;
    next.hasLoginItem = services_.loginItem != nullptr;
    next.updatesAvailable = services_.updates.isAvailable();
    // Update details are refreshed only while updates are available; otherwise the last values
    // stay in State.
    if (next.updatesAvailable) {
        next.automaticallyChecks = services_.updates.automaticallyChecksForUpdates();
        next.canCheckForUpdates = services_.updates.state().canCheckForUpdates;
        next.version = services_.updates.currentVersion();
    }
    next.menuBarFormat = TrackingPreferences::menuBarFormat(defaults);
    next.stored = TrackingValues::stored(defaults);
    next.firstWeekday =
        firstWeekdayName(services_.environment.calendar(), services_.environment.now());
    kit::publish(state_, std::move(next), [this] { emit changed(); });
}

void GeneralSettingsModel::refreshLaunchStatus() {
    // Without a login item launchStatus keeps its default, notRegistered.
    if (!services_.loginItem) return;
    kit::runInBackground(
        this, services_.environment.threadPool(),
        [item = services_.loginItem] { return item->status(); },
        [this](LaunchStatus status) {
            State next = state_;
            next.launchStatus = status;
            kit::publish(state_, std::move(next), [this] { emit changed(); });
        },
        {.message = "Could not read the login item", .handler = {}});
}

void GeneralSettingsModel::setLaunchAtLogin(bool on) {
    // While launchBusy is set, further clicks are dropped, so a register and an unregister never
    // run at the same time.
    if (!services_.loginItem || state_.launchBusy) return;
    State busy = state_;
    // Published before the work starts, so the view sees the busy state at once.
    busy.launchBusy = true;
    kit::publish(state_, std::move(busy), [this] { emit changed(); });
    struct Outcome {
        LaunchStatus status;
        std::optional<std::string> error;
    };
    // The status is read again whatever happened, so the switch shows what the desktop keeps.
    kit::runInBackground(
        this, services_.environment.threadPool(),
        [item = services_.loginItem, on] {
            Outcome outcome{};
            try {
                on ? item->registerItem() : item->unregisterItem();
            } catch (const std::exception& e) {
                // The failure is kept, not rethrown, so the status below is still read and the
                // completion still clears launchBusy.
                outcome.error = e.what();
            }
            outcome.status = item->status();
            return outcome;
        },
        [this](Outcome outcome) {
            State next = state_;
            next.launchBusy = false;
            next.launchStatus = outcome.status;
            // A successful attempt leaves error as nullopt, which also clears an error shown from
            // an earlier attempt.
            next.launchError = outcome.error;
            kit::publish(state_, std::move(next), [this] { emit changed(); });
        });
}

void GeneralSettingsModel::setMenuBarFormat(MenuBarFormat format) {
    // State is not changed here: the preferences' changed signal runs read(), which picks up the
    // new value.
    services_.preferences.set(Keys::menuBarFormatKey, toString(format));
}

void GeneralSettingsModel::setSamplingInterval(double seconds) {
    services_.preferences.set(Keys::samplingIntervalKey, seconds);
}

void GeneralSettingsModel::setIdleMinutes(std::int64_t minutes) {
    services_.preferences.set(Keys::idleMinutesKey, minutes);
}

void GeneralSettingsModel::setMinimumSegmentSeconds(double seconds) {
    services_.preferences.set(Keys::minimumSegmentSecondsKey, seconds);
}

void GeneralSettingsModel::setAutomaticallyChecks(bool on) {
    services_.updates.setAutomaticallyChecksForUpdates(on);
    // Reads back straight away, so the checkbox shows what the update manager kept.
    read();
}

void GeneralSettingsModel::checkForUpdates() {
    services_.updates.checkForUpdates();
}

void GeneralSettingsModel::relaunch() {
    // relaunch is optional; when it is empty, Restart Now does nothing.
    if (services_.relaunch) services_.relaunch();
}

}  // namespace kelto
