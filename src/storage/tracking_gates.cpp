/*
 * Builds a device's tracking gates from the database and decides from them whether a moment may be
 * recorded. GateCache::reload runs load and publishes the result as a shared, immutable snapshot,
 * which decision then reads without touching the database.
 */
#include "storage/tracking_gates.h"

#include <map>
#include <unordered_map>
#include <vector>

#include "core/schedule.h"
#include "core/schedule_window.h"
#include "db/records.h"
#include "storage/default_ignores.h"
#include "storage/local_settings.h"
#include "storage/work_hours.h"

namespace kelto {

TrackingGates TrackingGates::load(db::Connection& db, const std::string& deviceID,
                                  UndecodableRows& undecodable) {
    bool enabled = LocalSettings::value<bool>("workHours.enabled", db).value_or(false);

    // Windows are grouped once by schedule id, so windowsOf can give any schedule its own; a
    // schedule without live windows gets an empty WeeklySchedule.
    std::map<std::string, std::vector<ScheduleWindow>> windows;
    for (auto& w : undecodable.fetchAll<ScheduleWindow>(
             db, "SELECT * FROM schedule_window WHERE deleted = 0")) {
        windows[w.scheduleID].push_back(std::move(w));
    }
    auto windowsOf = [&](const std::string& scheduleID) {
        auto it = windows.find(scheduleID);
        return WeeklySchedule(it == windows.end() ? std::vector<ScheduleWindow>{} : it->second);
    };
    auto schedules =
        undecodable.fetchAll<Schedule>(db, "SELECT * FROM schedule WHERE deleted = 0");

    TrackingGates gates;
    // Work hours stay none when the setting is off or no schedule qualifies.
    if (enabled) {
        if (auto chosen = WorkHours::schedule(schedules, deviceID)) {
            gates.workHours = windowsOf(chosen->id);
        }
    }
    std::unordered_map<std::string, WeeklySchedule> ignoreSchedules;
    // Only ignore-kind schedules are passed on, keyed by id.
    for (const auto& s : schedules) {
        if (s.kind == ScheduleKind::ignore) ignoreSchedules.emplace(s.id, windowsOf(s.id));
    }
    auto rules = undecodable.fetchAll<IgnoreRule>(db);
    gates.defaultIgnoresPending = !DefaultIgnores::added(db);
    // Pending defaults are in force from now, before they are stored.
    if (gates.defaultIgnoresPending) {
        for (auto& rule : DefaultIgnores::pending(db)) rules.push_back(std::move(rule));
    }
    gates.ignores = IgnoreSet(rules, ignoreSchedules, deviceID);
    return gates;
}

TrackingGates::Decision TrackingGates::decision(Date at, std::optional<Date> pausedUntil,
                                                std::optional<Date> trackAnywayUntil,
                                                const Calendar& calendar) const {
    if (pausedUntil && at < *pausedUntil) return Decision::paused(*pausedUntil);
    // Track-anyway is consulted only outside work hours: with hours 9 to 17 and trackAnywayUntil
    // at 19:00, 18:00 tracks while 20:00 gets the next start of work hours.
    if (!workHours || workHours->contains(at, calendar)) return Decision::track();
    if (trackAnywayUntil && at < *trackAnywayUntil) return Decision::track();
    return Decision::outsideWorkHours(workHours->nextStart(at, calendar));
}

void GateCache::reload(db::Connection& db, const std::string& deviceID) {
    // Loading before the lock is taken keeps current() from waiting on the database.
    auto loaded = std::make_shared<const TrackingGates>(TrackingGates::load(db, deviceID, undecodable_));
    std::lock_guard lock(mutex_);
    gates_.swap(loaded);  // the old gates are freed after the lock
}

}  // namespace kelto
