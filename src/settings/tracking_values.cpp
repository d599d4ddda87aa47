/*
 * Reads the three tracking values that apply from the next start in two ways: current takes them
 * from the tracking preferences' checked configuration, and stored reads the raw keys, falling
 * back to the struct's defaults.
 */
#include "settings/tracking_values.h"

#include "platform/user_defaults.h"
#include "tracking/tracking_preferences.h"

namespace kelto {

namespace Keys = TrackingPreferences;

TrackingValues TrackingValues::current(const platform::UserDefaults& defaults) {
    const auto configuration = TrackingPreferences::configuration(defaults);
    // The idle threshold is converted to whole minutes by integer division, so 300 gives 5 and 330
    // also gives 5.
    return {.sampling = configuration.samplingInterval,
            .idle = static_cast<std::int64_t>(configuration.idleThreshold) / 60,
            .minimum = configuration.segments.minimumDuration};
}

TrackingValues TrackingValues::stored(const platform::UserDefaults& defaults) {
    const TrackingValues fallback;
    return {
        .sampling = defaults.doubleValue(Keys::samplingIntervalKey).value_or(fallback.sampling),
        .idle = defaults.integerValue(Keys::idleMinutesKey).value_or(fallback.idle),
        .minimum = defaults.doubleValue(Keys::minimumSegmentSecondsKey).value_or(fallback.minimum)};
}

}  // namespace kelto
