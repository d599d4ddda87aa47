/*
 * Declares the stored form of a named weekly schedule and of its kind, which is stored as the text
 * "work_hours" or "ignore". `fields` lists the schedule's own columns and then the shared
 * synchronisation columns from `coding::syncFields`, in the order they are coded.
 */
#pragma once

#include <optional>
#include <string>
#include <tuple>

#include "core/date.h"
#include "core/record_coding.h"

namespace kelto {

enum class ScheduleKind { workHours, ignore };

template <>
struct EnumTexts<ScheduleKind> {
    // The texts must follow declaration order, because `toString` indexes this array by the
    // enumerator's numeric value.
    static constexpr std::array<std::string_view, 2> values{"work_hours", "ignore"};
};

// A named weekly schedule: the work hours or an ignore schedule.
struct Schedule {
    static constexpr std::string_view syncTableName = "schedule";

    std::string id;
    std::optional<std::string> name;
    ScheduleKind kind = ScheduleKind::ignore;
    std::optional<std::string> appliesToDevice;
    std::string deviceID;
    Date createdAt;
    std::string updatedHLC;
    bool deleted = false;

    static constexpr auto fields() {
        using S = Schedule;
        return std::tuple_cat(
            std::tuple{coding::field("id", &S::id), coding::field("name", &S::name),
                       coding::field("kind", &S::kind),
                       coding::field("appliesToDevice", &S::appliesToDevice)},
            coding::syncFields<S>());
    }

    void eraseContent() {}
    bool operator==(const Schedule&) const = default;
};

}  // namespace kelto
