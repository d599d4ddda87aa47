#pragma once

#include <cstdint>

namespace kelto {

namespace platform {
class UserDefaults;
}  // namespace platform

// The three tracking preferences that take effect at the next start.
struct TrackingValues {
    double sampling = 2;
    std::int64_t idle = 5;  // minutes
    double minimum = 3;

    bool operator==(const TrackingValues&) const = default;

    // What a start now would use, after the range checks of the tracking preferences.
    static TrackingValues current(const platform::UserDefaults& defaults);
    // What the store holds as the pickers read it: an absent or unreadable value reads as the
    // default.
    static TrackingValues stored(const platform::UserDefaults& defaults);
};

}  // namespace kelto
