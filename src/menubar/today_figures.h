#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/date.h"
#include "storage/app_usage.h"
#include "tracking/tracking_status.h"

namespace kelto {

// Today's time per app: the stored rows with the open activity's part of the day added.
struct TodayFigures {
    // Every app, most time first.
    std::vector<AppUsage> rows;
    // All rows together.
    double totalSeconds = 0;

    bool operator==(const TodayFigures&) const = default;
};

// The figures at `now`. The open segment is not among `stored` (its reads leave it out), so its
// whole span up to `now` within `today` is added live; without a day interval the stored rows
// stand alone.
TodayFigures todayFigures(std::vector<AppUsage> stored, const std::optional<DateInterval>& today,
                          const std::optional<CurrentActivity>& current, Date now);

// The title of the "todayTotal" format: none under one minute.
std::optional<std::string> todayTotalTitle(double totalSeconds);

}  // namespace kelto
