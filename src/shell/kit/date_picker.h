#pragma once

#include <Qt>

#include "core/calendar.h"

class QDateEdit;
class QWidget;

namespace kelto::kit {

// A day field with a calendar popup that reads as the rest of the program does: the days in the
// calendar's locale, the weeks from the calendar's first weekday (the one Settings names).
QDateEdit* datePicker(const Calendar& calendar, QWidget* parent = nullptr);

// ICU counts weekdays from Sunday = 1, Qt from Monday = 1.
Qt::DayOfWeek qtWeekday(int icuWeekday);

}  // namespace kelto::kit
