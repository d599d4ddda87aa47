/*
 * Folds the open activity that is not stored yet into a per-app usage list, and sums such a list.
 * adding() clips the activity to the interval and to `now`, adds the seconds to that app's row or
 * appends a new row, then re-sorts.
 */
#include "storage/app_usage.h"

#include <algorithm>

namespace kelto {

std::vector<AppUsage> adding(std::vector<AppUsage> usage, const std::string& appID,
                             const std::string& appName, Date startedAt,
                             const DateInterval& interval, Date now) {
    const Date start = std::max(interval.start, startedAt);
    const Date end = std::min(interval.end, now);
    // Nothing is added when the clipped span is empty. For example, an interval of 9:00–10:00 with
    // an activity started at 10:30 gives start 10:30 and end 10:00.
    if (!(end > start)) return usage;
    const double seconds = secondsBetween(start, end);
    auto row = std::find_if(usage.begin(), usage.end(),
                            [&](const AppUsage& u) { return u.appID == appID; });
    if (row != usage.end()) {
        row->seconds += seconds;
    } else {
        usage.push_back(AppUsage{appID, appName, seconds});
    }
    std::stable_sort(usage.begin(), usage.end(),
                     [](const AppUsage& a, const AppUsage& b) { return a.seconds > b.seconds; });
    return usage;
}

double totalSeconds(const std::vector<AppUsage>& usage) {
    double total = 0;
    for (const auto& u : usage) total += u.seconds;
    return total;
}

}  // namespace kelto
