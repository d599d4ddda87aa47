#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/calendar.h"
#include "core/ignore_set.h"
#include "core/weekly_schedule.h"
#include "db/query.h"
#include "storage/undecodable_rows.h"

namespace kelto {

// What holds recording back: the work hours (none: no restriction) and the ignore rules in
// force on this device.
struct TrackingGates {
    std::optional<WeeklySchedule> workHours;
    // With the default rules that are not stored yet.
    IgnoreSet ignores;
    // The default ignore rules are still to be stored: the next save of the recorder does it.
    bool defaultIgnoresPending = false;

    // Whether time may be recorded now.
    struct Decision {
        enum class Kind { paused, outsideWorkHours, track };
        Kind kind = Kind::track;
        // paused: the end of the pause; outsideWorkHours: the next start of work hours (none
        // when no window lies ahead); track: none.
        std::optional<Date> date;

        static Decision paused(Date until) { return {Kind::paused, until}; }
        static Decision outsideWorkHours(std::optional<Date> nextStart) {
            return {Kind::outsideWorkHours, nextStart};
        }
        static Decision track() { return {Kind::track, std::nullopt}; }
        bool operator==(const Decision&) const = default;
    };

    // No work hours, nothing ignored.
    static TrackingGates open() { return {}; }

    // Reads the gates of the device: "workHours.enabled", the live schedules and windows and the
    // ignore rules, the default ones in force before they are stored. Database errors are thrown; missing or unreadable settings never are, and
    // rows this version cannot decode are left out (an ignore rule whose schedule is left out
    // goes with it).
    static TrackingGates load(db::Connection& db, const std::string& deviceID,
                              UndecodableRows& undecodable);

    // A pause in force wins; then inside work hours (or none) tracks; then track-anyway; else
    // outside work hours with their next start.
    Decision decision(Date at, std::optional<Date> pausedUntil,
                      std::optional<Date> trackAnywayUntil, const Calendar& calendar) const;

    bool operator==(const TrackingGates&) const = default;
};

// The current tracking gates of one database, as an immutable snapshot read on every sample.
class GateCache {
public:
    GateCache() : gates_(std::make_shared<const TrackingGates>()) {}

    std::shared_ptr<const TrackingGates> current() const {
        std::lock_guard lock(mutex_);
        return gates_;
    }
    // Loads outside the lock and swaps; a load error is thrown and the previous gates stay.
    void reload(db::Connection& db, const std::string& deviceID);

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const TrackingGates> gates_;
    UndecodableRows undecodable_;
};

}  // namespace kelto
