/*
 * Maps each pause choice to its row title and to the moment a pause chosen now would end.
 */
#include "menubar/pause_choice.h"

namespace kelto {

const char* title(PauseChoice choice) {
    switch (choice) {
        case PauseChoice::fifteenMinutes: return "For 15 Minutes";
        case PauseChoice::oneHour: return "For 1 Hour";
        case PauseChoice::untilTomorrow: return "Until Tomorrow";
        case PauseChoice::untilResumed: return "Until I Resume";
    }
    // Reached only for a value outside the enum. The same holds for the far-future fallback below.
    return "";
}

Date pauseEnd(PauseChoice choice, Date now, const Calendar& calendar) {
    switch (choice) {
        case PauseChoice::fifteenMinutes: return now + 15 * 60.0;
        case PauseChoice::oneHour: return now + 60 * 60.0;
        // If the calendar cannot give the next day's start, the pause lasts until resumed.
        case PauseChoice::untilTomorrow: return startOfNextDay(now, calendar).value_or(kDistantFuture);
        case PauseChoice::untilResumed: return kDistantFuture;
    }
    return kDistantFuture;
}

}  // namespace kelto
