/*
 * Reads and changes schedules, their weekly windows and ignore rules in the database. Each change
 * runs through write(), which runs the body in database_.write with a SyncWriter and then reloads
 * the gates. The work-hours schedule is looked up among live schedules for the device and is
 * created, with weekday nine-to-five windows, only when a change needs it. replaceWindows compares
 * stored windows with the wanted set, so unchanged windows keep their records.
 */
#include "schedules/schedule_store.h"

#include <stdexcept>
#include <unordered_set>

#include "core/home_directory.h"
#include "core/ignore_set.h"
#include "core/portable_path.h"
#include "core/schedule_window.h"
#include "core/text.h"
#include "core/uuid_v7.h"
#include "storage/local_settings.h"
#include "storage/work_hours.h"

namespace kelto {

namespace {

// The local setting that holds whether work hours are on.
const std::string kWorkHoursEnabled = "workHours.enabled";

std::vector<Schedule> liveSchedules(db::Connection& db) {
    // Soft-deleted schedules stay in the table with deleted set and are skipped here.
    return db::fetchAll<Schedule>(db, "SELECT * FROM schedule WHERE deleted = 0");
}

}  // namespace

template <class F>
auto ScheduleStore::write(F&& body) {
    // A void body returns nothing and a value body's result is passed back. In both cases the
    // gates reload after the write returns, and a throwing body skips the reload.
    if constexpr (std::is_void_v<std::invoke_result_t<F&, SyncWriter&>>) {
        database_.write(body);
        database_.reloadGates();
    } else {
        auto result = database_.write(body);
        database_.reloadGates();
        return result;
    }
}

ScheduleStore::WorkHoursState ScheduleStore::workHours(db::Connection& db,
                                                       const std::string& deviceID) {
    WorkHoursState state;
    // A missing setting reads as disabled.
    state.enabled = LocalSettings::value<bool>(kWorkHoursEnabled, db).value_or(false);
    if (auto schedule = WorkHours::schedule(liveSchedules(db), deviceID)) {
        state.windows = windows(schedule->id, db);
    } else {
        // Without a schedule the defaults are shown but nothing is stored.
        state.windows = WorkHours::weekdaysNineToFive;
    }
    return state;
}

std::optional<Schedule> ScheduleStore::workHoursSchedule(const SyncWriter& writer) {
    return WorkHours::schedule(liveSchedules(writer.db), writer.deviceID);
}

Schedule ScheduleStore::createWorkHoursSchedule(const SyncWriter& writer) {
    Schedule schedule;
    Date now = currentDate();
    // The id is made from the same instant as createdAt; the returned schedule is what the writer
    // saved.
    schedule.id = KeltoID::make(now);
    schedule.name = "Work Hours";
    schedule.kind = ScheduleKind::workHours;
    schedule.createdAt = now;
    return writer.save(schedule);
}

void ScheduleStore::setWorkHoursEnabled(bool enabled) {
    write([&](SyncWriter& writer) {
        // An existing schedule stays as it is, also without windows.
        if (enabled && !workHoursSchedule(writer)) {
            replaceWindows(createWorkHoursSchedule(writer).id, WorkHours::weekdaysNineToFive,
                           writer);
        }
        // Written in both directions; turning work hours off leaves the schedule and its windows
        // stored.
        LocalSettings::set(enabled, kWorkHoursEnabled, writer.db);
    });
}

void ScheduleStore::saveWorkHours(const std::vector<Window>& windows) {
    write([&](SyncWriter& writer) {
        auto schedule = workHoursSchedule(writer);
        // Creates the schedule first when there is none, so the windows always have an owner.
        replaceWindows(schedule ? schedule->id : createWorkHoursSchedule(writer).id, windows,
                       writer);
    });
}

std::vector<ScheduleStore::IgnoreSchedule> ScheduleStore::ignoreSchedules(db::Connection& db) {
    std::vector<IgnoreSchedule> out;
    // Returned in creation order, each with its live windows, at one window query per schedule.
    for (auto& schedule : db::fetchAll<Schedule>(
             db, "SELECT * FROM schedule WHERE deleted = 0 AND kind = ? ORDER BY created_at",
             ScheduleKind::ignore)) {
        auto scheduleWindows = windows(schedule.id, db);
        out.push_back({std::move(schedule), std::move(scheduleWindows)});
    }
    return out;
}

std::vector<IgnoreRule> ScheduleStore::ignoreRules(db::Connection& db) {
    return db::fetchAll<IgnoreRule>(
        db, "SELECT * FROM ignore_rule WHERE deleted = 0 ORDER BY kind, value");
}

Schedule ScheduleStore::saveSchedule(const Schedule& schedule, const std::vector<Window>& windows) {
    return write([&](SyncWriter& writer) {
        Schedule stored = writer.save(schedule);
        replaceWindows(stored.id, windows, writer);
        return stored;
    });
}

void ScheduleStore::deleteSchedule(const Schedule& schedule) {
    write([&](SyncWriter& writer) {
        // The schedule and its live windows are deleted. Its rules are kept but detached and
        // turned off, so they stop applying.
        writer.deleteRecord(schedule);
        for (const auto& window : db::fetchAll<ScheduleWindow>(
                 writer.db, "SELECT * FROM schedule_window WHERE schedule_id = ? AND deleted = 0",
                 schedule.id)) {
            writer.deleteRecord(window);
        }
        for (auto rule : db::fetchAll<IgnoreRule>(
                 writer.db, "SELECT * FROM ignore_rule WHERE schedule_id = ? AND deleted = 0",
                 schedule.id)) {
            rule.scheduleID = std::nullopt;
            rule.enabled = false;
            writer.save(rule);
        }
    });
}

std::string ScheduleStore::normalizedValue(IgnoreKind kind, std::string_view value) {
    std::string out;
    switch (kind) {
        case IgnoreKind::app:
            out = std::string(value);
            break;
        case IgnoreKind::domain:
            out = IgnoreSet::normalizedDomain(value);
            break;
        case IgnoreKind::path:
            // Folds the home directory into the portable form, so "~/Work" passes the check below
            // and "Work" is cleared and then rejected.
            out = PortablePath::portable(value, homeDirectory());
            // A relative path names no folder: it would be stored and never match.
            if (!out.starts_with('/') && out != "~" && !out.starts_with("~/")) out.clear();
            break;
    }
    // Thrown before any write, so a bad value changes nothing.
    if (text::isBlank(out)) throw std::invalid_argument("The ignore rule has no usable value.");
    return out;
}

IgnoreRule ScheduleStore::saveIgnoreRule(IgnoreRule rule) {
    // Normalized outside the write, so a rejected value never opens one.
    rule.value = normalizedValue(rule.kind, rule.value);
    return write([&](SyncWriter& writer) { return writer.save(rule); });
}

void ScheduleStore::deleteIgnoreRule(const IgnoreRule& rule) {
    write([&](SyncWriter& writer) { writer.deleteRecord(rule); });
}

void ScheduleStore::addDefaultIgnoresIfNeeded() {
    // Nearly every start finds them stored: no write, which another program's lock would hold
    // up.
    if (!database_.gates().current()->defaultIgnoresPending) return;
    write([](SyncWriter& writer) { DefaultIgnores::add(writer); });
}

std::vector<ScheduleStore::Window> ScheduleStore::windows(const std::string& scheduleID,
                                                          db::Connection& db) {
    std::vector<Window> out;
    for (const auto& w : db::fetchAll<ScheduleWindow>(
             db,
             "SELECT * FROM schedule_window WHERE schedule_id = ? AND deleted = 0 "
             "ORDER BY weekday, start_minute",
             scheduleID)) {
        out.push_back({w.weekday, w.startMinute, w.endMinute});
    }
    return out;
}

void ScheduleStore::replaceWindows(const std::string& scheduleID, const std::vector<Window>& wanted,
                                   const SyncWriter& writer) {
    // Starts as the wanted windows, so a value listed twice counts once.
    std::unordered_set<Window> missing(wanted.begin(), wanted.end());
    for (const auto& stored : db::fetchAll<ScheduleWindow>(
             writer.db, "SELECT * FROM schedule_window WHERE schedule_id = ? AND deleted = 0",
             scheduleID)) {
        // A second record of one value finds it taken and goes.
        if (missing.erase({stored.weekday, stored.startMinute, stored.endMinute}) == 0) {
            writer.deleteRecord(stored);
        }
    }
    for (const auto& window : wanted) {
        // A wanted window already stored, or already created by an earlier duplicate, is no longer
        // in the set and is skipped.
        if (missing.erase(window) == 0) continue;
        ScheduleWindow record;
        // Each new record takes its id and createdAt from its own current time.
        Date now = currentDate();
        record.id = KeltoID::make(now);
        record.scheduleID = scheduleID;
        record.weekday = window.weekday;
        record.startMinute = window.startMinute;
        record.endMinute = window.endMinute;
        record.createdAt = now;
        writer.save(record);
    }
}

}  // namespace kelto
