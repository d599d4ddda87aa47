#pragma once

#include <QString>

#include "core/calendar.h"
#include "core/date.h"
#include "tracking/tracking_status.h"

namespace kelto {

// The words and symbols of a tracking status.
struct StatusPresentation {
    // The sentence of the popover.
    QString message;
    // The symbol beside that sentence.
    const char* systemImage = "";
    // The tray's symbol.
    const char* menuBarImage = "";

    bool operator==(const StatusPresentation&) const = default;
};

// A paused status reads its end at `now` in the calendar's zone and locale.
StatusPresentation presentation(const TrackingStatus& status, Date now, const Calendar& calendar);

// The tray's symbol of a status; "timer" only while tracking.
const char* menuBarImage(const TrackingStatus& status);

// The sentence of a pause ending at `until`: "Paused" when it runs until resumed, the time
// alone today, "tomorrow" at the next midnight, else the weekday and time.
QString pausedMessage(Date until, Date now, const Calendar& calendar);

}  // namespace kelto
