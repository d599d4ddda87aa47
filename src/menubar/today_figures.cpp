/*
 * Merges the stored per-app rows with the open activity, totals them, and turns a total into a
 * title only from one minute up.
 */
#include "menubar/today_figures.h"

#include "core/duration_text.h"

namespace kelto {

TodayFigures todayFigures(std::vector<AppUsage> stored, const std::optional<DateInterval>& today,
                          const std::optional<CurrentActivity>& current, Date now) {
    TodayFigures figures;
    figures.rows = today ? adding(std::move(stored), current, *today, now) : std::move(stored);
    figures.totalSeconds = totalSeconds(figures.rows);
    return figures;
}

std::optional<std::string> todayTotalTitle(double totalSeconds) {
    // The negated test also rejects NaN: 59.9 or NaN gives no title, 60 gives one.
    if (!(totalSeconds >= 60)) return std::nullopt;
    return DurationText::shortText(totalSeconds);
}

}  // namespace kelto
