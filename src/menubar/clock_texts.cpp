#include "menubar/clock_texts.h"

#include "shell/kit/formatting.h"

namespace kelto {

// The skeleton "EEEjm" is handed to the formatter, which turns it into the locale's own pattern
// for weekday, hour and minute.
QString weekdayAndTime(Date date, const Calendar& calendar) {
    return kit::format::date(date, "EEEjm", calendar);
}

}  // namespace kelto
