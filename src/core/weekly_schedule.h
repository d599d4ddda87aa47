#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/calendar.h"
#include "core/date.h"
#include "core/schedule_window.h"

namespace kelto {

// Weekly time windows evaluated against real dates in the calendar passed in, whose time zone
// decides where days begin. Skipped wall times resolve to the next valid time, repeated ones to
// the first.
class WeeklySchedule {
public:
    struct Window {
        // 1 = Sunday ... 7 = Saturday: the day the window starts on.
        std::int64_t weekday = 0;
        // Minutes after local midnight.
        std::int64_t startMinute = 0;
        std::int64_t endMinute = 0;

        // An end at or before the start runs into the next day.
        bool crossesMidnight() const { return startMinute >= endMinute; }
        // Minutes; a window whose end equals its start lasts a whole day.
        std::int64_t length() const;

        bool operator==(const Window&) const = default;
    };

    WeeklySchedule() = default;
    // Keeps, in order, the windows with a weekday in 1...7 and a positive length.
    explicit WeeklySchedule(const std::vector<Window>& windows);
    // The live rows of one schedule, in order, through the same filter.
    explicit WeeklySchedule(const std::vector<ScheduleWindow>& records);

    const std::vector<Window>& windows() const { return windows_; }

    // Whether the date lies in an occurrence (start included, end excluded).
    bool contains(Date date, const Calendar& calendar) const;
    // The earliest moment after the date at which `contains` changes, looking up to eight days
    // ahead.
    std::optional<Date> nextBoundary(Date after, const Calendar& calendar) const;
    // No value inside the schedule; otherwise when it is next entered.
    std::optional<Date> nextStart(Date after, const Calendar& calendar) const;

    bool operator==(const WeeklySchedule&) const = default;

private:
    std::vector<Window> windows_;
};

}  // namespace kelto

template <>
struct std::hash<kelto::WeeklySchedule::Window> {
    std::size_t operator()(const kelto::WeeklySchedule::Window& w) const noexcept {
        std::size_t h = std::hash<std::int64_t>{}(w.weekday);
        for (std::int64_t v : {w.startMinute, w.endMinute}) {
            h ^= std::hash<std::int64_t>{}(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        }
        return h;
    }
};
