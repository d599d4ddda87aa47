/*
 * Lays out each day of an interval as a heatmap cell: its column is whole weeks from the week of
 * the first day, its row its weekday counted from the calendar's first weekday, and its shade a
 * level against the busiest day. cells makes two passes, since a level needs the maximum: the
 * first looks up each day's seconds by day key and tracks the maximum, the second builds the
 * cells. weekdaySymbols labels the rows in the same order weekdayIndex numbers them.
 */
#include "reporting/heatmap_layout.h"

#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>

#include <algorithm>
#include <cmath>

#include "core/day_key.h"

namespace kelto::HeatmapLayout {
namespace {

constexpr double kSecondsPerWeek = 604800;

// Falls back to the day itself when the calendar gives no week interval for it.
Date weekStart(Date day, const Calendar& calendar) {
    auto week = calendar.dateInterval(CalendarUnit::weekOfYear, day);
    return week ? week->start : day;
}

}  // namespace

std::vector<HeatmapCell> cells(DateInterval interval, const std::map<std::string, double>& daily,
                               const Calendar& calendar) {
    const std::vector<Date> days = calendar.starts(CalendarUnit::day, interval);
    // An interval with no day starts gives no cells, before the first day is used as origin.
    if (days.empty()) return {};
    const Date origin = weekStart(days.front(), calendar);

    std::vector<double> seconds;
    seconds.reserve(days.size());
    double max = 0;
    for (Date day : days) {
        auto found = daily.find(DayKey::string(day, calendar));
        // A day missing from the map counts as 0 seconds and still gets a cell.
        seconds.push_back(found == daily.end() ? 0 : found->second);
        max = std::max(max, seconds.back());
    }

    std::vector<HeatmapCell> result;
    result.reserve(days.size());
    for (std::size_t i = 0; i < days.size(); ++i) {
        // Whole weeks from the absolute difference: across a DST change two week starts lie a
        // multiple of a week apart plus or minus an hour.
        const double weeks = secondsBetween(origin, weekStart(days[i], calendar)) / kSecondsPerWeek;
        // llround takes the nearest whole week: seven days and one hour apart is about 1.006
        // weeks, giving column 1.
        result.push_back(HeatmapCell{days[i], seconds[i], std::llround(weeks),
                                     weekdayIndex(days[i], calendar), level(seconds[i], max)});
    }
    return result;
}

std::vector<std::string> weekdaySymbols(const Calendar& calendar) {
    UErrorCode status = U_ZERO_ERROR;
    icu::DateFormatSymbols symbols(icu::Locale(calendar.locale().c_str()), status);
    int32_t count = 0;
    // Indexed by weekday, 1 = Sunday; index 0 is empty.
    const icu::UnicodeString* names =
        U_SUCCESS(status) ? symbols.getWeekdays(count, icu::DateFormatSymbols::STANDALONE,
                                                icu::DateFormatSymbols::NARROW)
                          : nullptr;
    std::vector<std::string> result;
    for (int i = 0; i < 7; ++i) {
        // Maps row i to an ICU weekday number: with first weekday 2 (Monday), row 0 gives 2 and
        // row 6 gives 7 % 7 + 1 = 1 (Sunday).
        const int index = (calendar.firstWeekday() - 1 + i) % 7 + 1;
        std::string name;
        // When the symbols fail to load, or the array is shorter than the index, the name is left
        // empty but the row still gets one.
        if (names && index < count) names[index].toUTF8String(name);
        result.push_back(std::move(name));
    }
    return result;
}

std::int64_t level(double seconds, double max) {
    // Zero, negative or NaN time, or a maximum that is not positive, gives level 0.
    if (!(seconds > 0 && max > 0)) return 0;
    // With a maximum of 3600, 1000 seconds gives ceil(1.11) = 2, 900 seconds gives ceil(1.0) = 1,
    // and 3600 gives 4.
    const double quarters = std::ceil(seconds / max * 4);
    if (quarters >= 4) return 4;
    if (!(quarters > 1)) return 1;  // also NaN
    return static_cast<std::int64_t>(quarters);
}

std::int64_t weekdayIndex(Date day, const Calendar& calendar) {
    // Adding 7 keeps the result non-negative: Sunday (1) with first weekday Monday (2) gives (1 -
    // 2 + 7) % 7 = 6.
    return (calendar.components(day).weekday - calendar.firstWeekday() + 7) % 7;
}

}  // namespace kelto::HeatmapLayout
