#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/stored_enum.h"
#include "reporting/export_format.h"
#include "shell/kit/preference.h"

namespace kelto {

// One chronological lane, or one lane per app; stored as its text.
enum class TimelineGrouping { chronological, byApp };

template <>
struct EnumTexts<TimelineGrouping> {
    static constexpr std::array<std::string_view, 2> values = {"chronological", "byApp"};
};

// The reports' app chart: a list of bars or a donut.
enum class AppChartStyle { bars, donut };

template <>
struct EnumTexts<AppChartStyle> {
    static constexpr std::array<std::string_view, 2> values = {"bars", "donut"};
};

// What the reports' hourly chart colours its columns by.
enum class HourlyGrouping { project, app };

template <>
struct EnumTexts<HourlyGrouping> {
    static constexpr std::array<std::string_view, 2> values = {"project", "app"};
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
// Whether calendar meetings count toward the reports' project totals.
inline const kit::Preference<bool> countMeetings{"calendar.countMeetings", false};
// One choice for every app chart and every hourly chart of the reports.
inline const kit::Preference<AppChartStyle> appChartStyle{"reports.appChartStyle",
                                                          AppChartStyle::bars};
inline const kit::Preference<HourlyGrouping> hourlyGrouping{"reports.hourlyGrouping",
                                                            HourlyGrouping::project};
// The export sheet's last choices, shared by every sheet.
inline const kit::Preference<ExportContent> exportContent{"export.content", ExportContent::segments};
inline const kit::Preference<ExportFormat> exportFormat{"export.format", ExportFormat::csv};

}  // namespace UIPreferences

}  // namespace kelto
