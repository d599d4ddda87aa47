#pragma once

#include <vector>

#include "core/calendar.h"
#include "core/calendar_event.h"
#include "core/rule_set.h"
#include "reporting/report_queries.h"
#include "reporting/stat_segment.h"

namespace kelto {

// The meeting adjustment of a period: the meetings whose titles the rules match, within the
// period, taken from the period's segments and summed over its days per project.
ProjectSeconds meetingAdjustment(const std::vector<CalendarEvent>& events, const RuleSet& rules,
                                 const std::vector<StatSegment>& segments,
                                 const Calendar& calendar, const DateInterval& period);

}  // namespace kelto
