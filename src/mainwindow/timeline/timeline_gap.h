#pragma once

#include <optional>
#include <string>

#include "core/calendar.h"
#include "core/date.h"
#include "core/weekly_schedule.h"

namespace kelto {

// An unrecorded stretch between blocks.
struct TimelineGap {
    Date start;
    Date end;

    double duration() const { return secondsBetween(start, end); }
    // The help text: why nothing may have been recorded, judged once a minute from the start
    // against the work hours (none when work hours are off).
    std::string explanation(const std::optional<WeeklySchedule>& workHours,
                            const Calendar& calendar) const;

    bool operator==(const TimelineGap&) const = default;
};

}  // namespace kelto
