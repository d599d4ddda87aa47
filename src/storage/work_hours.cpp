/*
 * Picks the work-hours schedule that counts by the smallest sort key.
 */
#include "storage/work_hours.h"

#include <tuple>

namespace kelto::WorkHours {

std::optional<Schedule> schedule(const std::vector<Schedule>& schedules,
                                 const std::string& deviceID) {
    auto key = [](const Schedule& s) {
        // Schedules bound to a device rank 0 and shared ones 1, so one for this device created
        // last still beats an older one for every device.
        return std::tuple(s.appliesToDevice ? 0 : 1, secondsSince1970(s.createdAt), s.id);
    };
    const Schedule* best = nullptr;
    for (const auto& s : schedules) {
        if (s.deleted || s.kind != ScheduleKind::workHours) continue;
        if (s.appliesToDevice && *s.appliesToDevice != deviceID) continue;
        if (!best || key(s) < key(*best)) best = &s;
    }
    if (!best) return std::nullopt;
    return *best;
}

}  // namespace kelto::WorkHours
