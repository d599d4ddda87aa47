#pragma once

#include <QString>

#include "core/calendar.h"
#include "core/date.h"

namespace kelto {

// Abbreviated weekday, hour and minute, ordered and punctuated by the calendar's locale
// ("Sat 9:30\u202FAM" in en_US), in its time zone.
QString weekdayAndTime(Date date, const Calendar& calendar);

}  // namespace kelto
