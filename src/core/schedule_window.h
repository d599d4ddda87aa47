#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "core/date.h"
#include "core/record_coding.h"

namespace kelto {

// One weekly window of a schedule. Weekday 1 = Sunday ... 7; minutes after local midnight; an
// end at or before the start runs into the next day. Stored unvalidated.
struct ScheduleWindow {
    static constexpr std::string_view syncTableName = "schedule_window";

    std::string id;
    std::string scheduleID;
    std::int64_t weekday = 0;
    std::int64_t startMinute = 0;
    std::int64_t endMinute = 0;
    std::string deviceID;
    Date createdAt;
    std::string updatedHLC;
    bool deleted = false;

    static constexpr auto fields() {
        using S = ScheduleWindow;
        return std::tuple_cat(
            std::tuple{coding::field("id", &S::id), coding::field("scheduleId", &S::scheduleID),
                       coding::field("weekday", &S::weekday),
                       coding::field("startMinute", &S::startMinute),
                       coding::field("endMinute", &S::endMinute)},
            coding::syncFields<S>());
    }

    void eraseContent() {}
    bool operator==(const ScheduleWindow&) const = default;
};

}  // namespace kelto
