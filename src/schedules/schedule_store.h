#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ignore_rule.h"
#include "core/schedule.h"
#include "core/weekly_schedule.h"
#include "db/query.h"
#include "storage/app_database.h"
#include "storage/default_ignores.h"

namespace kelto {

// Writes the work hours, ignore schedules and ignore rules, and reads them back for the
// settings. Every write is one transaction with sync bookkeeping, after which the tracking
// gates are reloaded; an error of either is thrown (a failed reload leaves the write stored).
class ScheduleStore {
public:
    using Window = WeeklySchedule::Window;

    struct WorkHoursState {
        bool enabled = false;
        std::vector<Window> windows;
        bool operator==(const WorkHoursState&) const = default;
    };

    struct IgnoreSchedule {
        Schedule schedule;
        std::vector<Window> windows;
        bool operator==(const IgnoreSchedule&) const = default;
    };

    // Password managers, ignored from the first start on.
    static constexpr const auto& defaultIgnoredApps = DefaultIgnores::apps;

    explicit ScheduleStore(AppDatabase& database) : database_(database) {}

    // The switch and the windows of the device's work-hours schedule; the weekday preset
    // (not stored) when there is no such schedule.
    static WorkHoursState workHours(db::Connection& db, const std::string& deviceID);
    // Switching on creates the work-hours schedule with the weekday preset when there is none.
    void setWorkHoursEnabled(bool enabled);
    // Stores the windows of the work-hours schedule, creating the schedule when needed.
    void saveWorkHours(const std::vector<Window>& windows);

    // The live ignore schedules of every device, oldest first, each with its windows.
    static std::vector<IgnoreSchedule> ignoreSchedules(db::Connection& db);
    Schedule saveSchedule(const Schedule& schedule, const std::vector<Window>& windows);
    // Tombstones the schedule and its windows; its ignore rules stay, switched off and
    // unscheduled.
    void deleteSchedule(const Schedule& schedule);

    // The live ignore rules of every device, enabled or not, by kind text, then value (byte
    // order).
    static std::vector<IgnoreRule> ignoreRules(db::Connection& db);
    // Stores the rule with its value in normal form: a bare host for a website, a home-relative
    // path for a folder. Throws std::invalid_argument when nothing usable is left of the value.
    IgnoreRule saveIgnoreRule(IgnoreRule rule);
    void deleteIgnoreRule(const IgnoreRule& rule);
    // Adds the default app rules once per database; identifiers that ever had an app rule
    // are skipped. Once they are, no write is begun.
    void addDefaultIgnoresIfNeeded();

    // The live windows of a schedule by weekday, then start.
    static std::vector<Window> windows(const std::string& scheduleID, db::Connection& db);

    // The value as it is stored for its kind.
    static std::string normalizedValue(IgnoreKind kind, std::string_view value);

private:
    template <class F>
    auto write(F&& body);

    // Brings the schedule's live windows to the wanted ones with the fewest records changed.
    static void replaceWindows(const std::string& scheduleID, const std::vector<Window>& wanted,
                               const SyncWriter& writer);
    // The work-hours schedule that counts for this device.
    static std::optional<Schedule> workHoursSchedule(const SyncWriter& writer);
    static Schedule createWorkHoursSchedule(const SyncWriter& writer);

    AppDatabase& database_;
};

}  // namespace kelto
