#include "tracking/tracking_preferences.h"

#include "platform/user_defaults.h"

namespace kelto {

std::string_view title(MenuBarFormat format) {
    switch (format) {
        case MenuBarFormat::icon:
            return "Icon only";
        case MenuBarFormat::todayTotal:
            return "Icon and today's total";
        case MenuBarFormat::project:
            return "Icon and current project";
    }
    return "Icon only";
}

namespace TrackingPreferences {

TrackingEngine::Configuration configuration(const platform::UserDefaults& defaults) {
    TrackingEngine::Configuration c;
    // Absent or unreadable values read as 0, outside every accepted range; NaN fails both tests.
    double interval = defaults.doubleValue(samplingIntervalKey).value_or(0.0);
    if (interval >= 1.0 && interval <= 30.0) c.samplingInterval = interval;
    std::int64_t minutes = defaults.integerValue(idleMinutesKey).value_or(0);
    if (minutes >= 1 && minutes <= 120) c.idleThreshold = static_cast<double>(minutes * 60);
    double minimum = defaults.doubleValue(minimumSegmentSecondsKey).value_or(0.0);
    if (minimum >= 1.0 && minimum <= 120.0) c.segments.minimumDuration = minimum;
    return c;
}

ContextOptions contextOptions(const platform::UserDefaults& defaults) {
    if (!defaults.contains(stripURLQueriesKey)) return ContextOptions{true};
    return ContextOptions{defaults.boolValue(stripURLQueriesKey).value_or(false)};
}

MenuBarFormat menuBarFormat(const platform::UserDefaults& defaults) {
    auto stored = defaults.stringValue(menuBarFormatKey);
    if (!stored) return MenuBarFormat::icon;
    return parseEnum<MenuBarFormat>(*stored).value_or(MenuBarFormat::icon);
}

}  // namespace TrackingPreferences
}  // namespace kelto
