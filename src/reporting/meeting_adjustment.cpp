/*
 * Turns the period's segments into MeetingAttribution activities of project, start and end, has
 * adjustments attribute the matched meetings per day, then flattens the per-day results into one
 * total per project.
 */
#include "reporting/meeting_adjustment.h"

#include "core/meeting_attribution.h"

namespace kelto {

ProjectSeconds meetingAdjustment(const std::vector<CalendarEvent>& events, const RuleSet& rules,
                                 const std::vector<StatSegment>& segments,
                                 const Calendar& calendar, const DateInterval& period) {
    std::vector<MeetingAttribution::Activity> activity;
    activity.reserve(segments.size());
    for (const auto& s : segments) activity.push_back({s.projectID, s.startedAt, s.endedAt});
    ProjectSeconds out;
    for (const auto& [day, projects] :
         MeetingAttribution::adjustments(events, rules, activity, calendar, period)) {
        // operator[] starts a project not seen yet at zero, so a project's seconds from every day
        // add into one entry.
        for (const auto& [project, seconds] : projects) out[project] += seconds;
    }
    return out;
}

}  // namespace kelto
