#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/stored_enum.h"
#include "shell/kit/preference.h"

namespace kelto {

// One chronological lane, or one lane per app; stored as its text.
enum class TimelineGrouping { chronological, byApp };

template <>
struct EnumTexts<TimelineGrouping> {
    static constexpr std::array<std::string_view, 2> values = {"chronological", "byApp"};
};

// Every preference the windows keep, declared once with its fallback. The tracking engine's own
// preferences are declared beside it (tracking/tracking_preferences.h); they are read at
// start-up only.
namespace UIPreferences {

inline const kit::Preference<bool> onboardingCompleted{"onboarding.completed", false};
// The main window's size and position, as WindowFrame text.
inline const kit::Preference<std::string> mainWindowFrame{"mainWindow.frame", ""};
// Points per hour on the timeline, clamped where it is read.
inline const kit::Preference<double> timelineHourHeight{"timeline.hourHeight", 180};
inline const kit::Preference<TimelineGrouping> timelineGrouping{"timeline.grouping",
                                                                TimelineGrouping::chronological};
inline const kit::Preference<bool> showCalendarOnTimeline{"calendar.showOnTimeline", true};
// Meetings that match a project's rules count toward it in the reports.
inline const kit::Preference<bool> countMeetings{"calendar.countMeetings", false};

}  // namespace UIPreferences

}  // namespace kelto
