#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

#include "core/calendar.h"
#include "core/weekly_schedule.h"

// The weekday order of the user's calendar and the one-line text of a weekly schedule
// ("Mon–Fri 09:00–17:00").
namespace kelto::ScheduleSummary {

using Window = WeeklySchedule::Window;

// The seven weekday numbers (1 = Sunday) from the calendar's first weekday on.
std::array<int, 7> orderedWeekdays(const Calendar& calendar);

// "No times" for no windows; otherwise the days with equal times grouped, in the calendar's
// weekday order, each group "<days> <ranges>", joined by "; ". Windows of a weekday outside
// 1...7 are left out.
QString describe(const std::vector<Window>& windows, const Calendar& calendar);

// One window: "all day" when it lasts 24 hours, else "HH:MM–HH:MM" on the 24-hour clock.
QString range(const Window& window);

// A minute of the day on the 24-hour clock; any whole number is taken modulo a day.
QString time(std::int64_t minute);

enum class WeekdayWidth { abbreviated, wide };
// The calendar locale's name of a weekday (1 = Sunday): "Mon" or "Monday" in English; empty
// for a number outside 1...7.
QString weekdayName(std::int64_t weekday, WeekdayWidth width, const Calendar& calendar);

}  // namespace kelto::ScheduleSummary
