#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <vector>

#include "core/date.h"

namespace kelto {

// Time spent in one app.
struct AppUsage {
    std::string appID;
    // The name from table `app`, else the bundle identifier.
    std::string name;
    double seconds = 0;

    const std::string& id() const { return appID; }
    bool operator==(const AppUsage&) const = default;
};

// The open activity the tracking engine has not stored yet (its `CurrentActivity`).
template <class A>
concept OpenActivity = requires(const A& a) {
    { a.appID } -> std::convertible_to<std::string>;
    { a.appName } -> std::convertible_to<std::string>;
    { a.startedAt } -> std::convertible_to<Date>;
};

// Adds the part of the open activity that lies in the interval and before `now` to its app's
// row (appending a row for a new app), then orders by seconds, most first, keeping the order
// of equal rows.
std::vector<AppUsage> adding(std::vector<AppUsage> usage, const std::string& appID,
                             const std::string& appName, Date startedAt,
                             const DateInterval& interval, Date now);

template <OpenActivity A>
std::vector<AppUsage> adding(std::vector<AppUsage> usage, const std::optional<A>& current,
                             const DateInterval& interval, Date now) {
    if (!current) return usage;
    return adding(std::move(usage), current->appID, current->appName, current->startedAt, interval,
                  now);
}

// The sum of the rows' seconds.
double totalSeconds(const std::vector<AppUsage>& usage);

}  // namespace kelto
