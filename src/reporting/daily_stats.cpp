/*
 * Walks the listed days once, looking up each day's seconds by its key. Each day's time adds to
 * the total, extends or breaks the run of active days, and is summed into the week and month
 * holding it. The busiest week and month are picked from those sums after the walk.
 */
#include "reporting/daily_stats.h"

#include <algorithm>

#include "core/day_key.h"

namespace kelto {
namespace {

// A day with at least this much time is active.
constexpr double kActiveDaySeconds = 60;

}  // namespace

DailyStats::DailyStats(const std::map<std::string, double>& daily, const std::vector<Date>& days,
                       const Calendar& calendar) {
    std::map<Date, double> weeks;
    std::map<Date, double> months;
    std::int64_t streak = 0;
    for (Date day : days) {
        auto found = daily.find(DayKey::string(day, calendar));
        // A day missing from the map counts as zero seconds: it breaks the streak and adds nothing
        // to its week or month.
        const double seconds = found == daily.end() ? 0 : found->second;
        totalSeconds += seconds;
        if (seconds >= kActiveDaySeconds) {
            ++activeDays;
            ++streak;
            longestStreak = std::max(longestStreak, streak);
        } else {
            streak = 0;
        }
        // Only a day with more time than the best so far (or than zero) wins, so the earliest of
        // equal days is kept and an idle period has no busiest day.
        if (seconds > (busiestDay ? busiestDay->seconds : 0))
            busiestDay = PeriodTotal{day, seconds};
        if (auto week = calendar.dateInterval(CalendarUnit::weekOfYear, day)) {
            weeks[week->start] += seconds;
        }
        if (auto month = calendar.dateInterval(CalendarUnit::month, day)) {
            months[month->start] += seconds;
        }
    }
    busiestWeek = busiest(weeks);
    busiestMonth = busiest(months);
}

std::optional<double> DailyStats::averagePerActiveDay() const {
    if (activeDays >= 1) return totalSeconds / static_cast<double>(activeDays);
    return std::nullopt;
}

std::optional<PeriodTotal> DailyStats::busiest(const std::map<Date, double>& totals) {
    std::optional<PeriodTotal> best;
    // Ascending starts and a strict comparison keep the earliest of equal totals.
    for (const auto& [start, seconds] : totals) {
        if (seconds > (best ? best->seconds : 0)) best = PeriodTotal{start, seconds};
    }
    return best;
}

}  // namespace kelto
