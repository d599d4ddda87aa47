#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/calendar.h"
#include "core/calendar_event.h"
#include "core/date.h"
#include "core/rule_set.h"

// Counts calendar meetings whose titles match project rules toward those projects, day by day,
// and takes the tracked time they cover away from where it was recorded.
namespace kelto::MeetingAttribution {

// Tracked time under a project (none: unassigned).
struct Activity {
    std::optional<std::string> projectID;
    Date start;
    Date end;
    bool operator==(const Activity&) const = default;
};

// The part of one attributed meeting within one local day; never crosses midnight.
struct Slice {
    std::string day;
    std::string projectID;
    Date start;
    Date end;
    bool operator==(const Slice&) const = default;
};

// Day key -> project id (none: unassigned) -> seconds to add (negative: to take away).
using Adjustments = std::map<std::string, std::map<std::optional<std::string>, double>>;

// Matched meetings in (start, id) order; where they overlap the earlier one keeps the overlap.
// Slices come in time order. With `within`, only the parts inside it: an event may span
// centuries, and it is split day by day.
std::vector<Slice> slices(const std::vector<CalendarEvent>& events, const RuleSet& rules,
                          const Calendar& calendar,
                          const std::optional<DateInterval>& within = std::nullopt);

// Each slice adds its length to its project and takes the activity it overlaps away from the
// activity's project, on the slice's day.
Adjustments adjustments(const std::vector<CalendarEvent>& events, const RuleSet& rules,
                        const std::vector<Activity>& activity, const Calendar& calendar,
                        const std::optional<DateInterval>& within = std::nullopt);

}  // namespace kelto::MeetingAttribution
