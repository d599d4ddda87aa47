#pragma once

#include <array>

#include "core/calendar.h"
#include "core/date.h"

namespace kelto {

// The ways the pause menu can pause tracking, in the menu's order.
enum class PauseChoice { fifteenMinutes, oneHour, untilTomorrow, untilResumed };

inline constexpr std::array<PauseChoice, 4> kPauseChoices{
    PauseChoice::fifteenMinutes, PauseChoice::oneHour, PauseChoice::untilTomorrow,
    PauseChoice::untilResumed};

// The row title of a choice (a localizable key).
const char* title(PauseChoice choice);

// When a pause chosen at `now` ends. "Until tomorrow" is the next local midnight by calendar
// day (on a daylight-saving day that is 23 or 25 hours away), or the far future when the
// calendar cannot place today.
Date pauseEnd(PauseChoice choice, Date now, const Calendar& calendar);

}  // namespace kelto
