#pragma once

#include <array>
#include <string_view>

#include "core/stored_enum.h"
#include "tracking/activity_context.h"
#include "tracking/tracking_engine.h"

namespace kelto {

namespace platform {
class UserDefaults;
}

// What the status item shows beside its icon.
enum class MenuBarFormat { icon, todayTotal, project };

template <>
struct EnumTexts<MenuBarFormat> {
    static constexpr std::array<std::string_view, 3> values{"icon", "todayTotal", "project"};
};

// The localizable title of a format (its English text).
std::string_view title(MenuBarFormat format);

// The tracking preferences of the user defaults, read once at start-up; changes take effect at
// the next launch.
namespace TrackingPreferences {

inline constexpr std::string_view samplingIntervalKey = "tracking.samplingInterval";
inline constexpr std::string_view idleMinutesKey = "tracking.idleMinutes";
inline constexpr std::string_view minimumSegmentSecondsKey = "tracking.minimumSegmentSeconds";
inline constexpr std::string_view stripURLQueriesKey = "privacy.stripURLQueries";
inline constexpr std::string_view menuBarFormatKey = "menuBar.format";

// The defaults, with each stored value that lies in its accepted range taken over. Never fails.
TrackingEngine::Configuration configuration(const platform::UserDefaults& defaults);
// Query stripping is on unless the store holds a value that does not read as true.
ContextOptions contextOptions(const platform::UserDefaults& defaults);
// The stored format; `icon` when absent or not one of the three texts.
MenuBarFormat menuBarFormat(const platform::UserDefaults& defaults);

}  // namespace TrackingPreferences

}  // namespace kelto
