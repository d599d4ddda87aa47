#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/schedule.h"
#include "core/weekly_schedule.h"

namespace kelto::WorkHours {

// Monday to Friday, 09:00 to 17:00.
inline const std::vector<WeeklySchedule::Window> weekdaysNineToFive{
    {2, 540, 1020}, {3, 540, 1020}, {4, 540, 1020}, {5, 540, 1020}, {6, 540, 1020}};
// Every day, Sunday first, 09:00 to 17:00.
inline const std::vector<WeeklySchedule::Window> everyDayNineToFive{
    {1, 540, 1020}, {2, 540, 1020}, {3, 540, 1020}, {4, 540, 1020},
    {5, 540, 1020}, {6, 540, 1020}, {7, 540, 1020}};

// The work-hours schedule that counts for the device: among the live work-hours schedules for
// every device or for this one, one bound to this device first, then the earliest created, then
// the lowest id.
std::optional<Schedule> schedule(const std::vector<Schedule>& schedules,
                                 const std::string& deviceID);

}  // namespace kelto::WorkHours
