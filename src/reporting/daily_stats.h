#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/calendar.h"
#include "core/date.h"

namespace kelto {

// A day, week or month, by its start, with its time.
struct PeriodTotal {
    Date start;
    double seconds = 0;
    bool operator==(const PeriodTotal&) const = default;
};

// Active days, total, longest run of active days and the busiest day, week and month of a period.
struct DailyStats {
    std::int64_t activeDays = 0;
    double totalSeconds = 0;
    std::int64_t longestStreak = 0;
    std::optional<PeriodTotal> busiestDay;
    std::optional<PeriodTotal> busiestWeek;
    std::optional<PeriodTotal> busiestMonth;

    DailyStats() = default;
    // `daily` maps day keys to seconds; `days` are consecutive day starts in calendar order.
    // Only the listed days count, also towards their weeks and months.
    DailyStats(const std::map<std::string, double>& daily, const std::vector<Date>& days,
               const Calendar& calendar);

    // Over active days, though the total includes the time of inactive ones.
    std::optional<double> averagePerActiveDay() const;

    bool operator==(const DailyStats&) const = default;

private:
    static std::optional<PeriodTotal> busiest(const std::map<Date, double>& totals);
};

}  // namespace kelto
