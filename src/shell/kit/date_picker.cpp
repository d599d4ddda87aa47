#include "shell/kit/date_picker.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QLocale>

#include "shell/kit/formatting.h"
#include "shell/kit/qt_text.h"

namespace kelto::kit {

QDateEdit* datePicker(const Calendar& calendar, QWidget* parent) {
    auto* picker = new QDateEdit(parent);
    picker->setCalendarPopup(true);
    picker->setLocale(QLocale(qtext(calendar.locale())));
    picker->setDisplayFormat(format::fieldFormat("yMMMd", calendar));
    // Qt's locale may not know the calendar's (en_US_POSIX, the C locale's) and would start the
    // weeks on Monday.
    picker->calendarWidget()->setFirstDayOfWeek(qtWeekday(calendar.firstWeekday()));
    return picker;
}

Qt::DayOfWeek qtWeekday(int icuWeekday) {
    return icuWeekday == 1 ? Qt::Sunday : static_cast<Qt::DayOfWeek>(icuWeekday - 1);
}

}  // namespace kelto::kit
