/*
 * Formats the first-column labels of chart tables. A bucket start is formatted by its unit, and
 * every unit other than month, hour and week of year is labelled as a day. A bare hour gets a
 * zero-padded label.
 */
#include "mainwindow/reports/chart_table_format.h"

#include "shell/kit/formatting.h"
#include "shell/kit/localization.h"

namespace kelto::ChartTableFormat {

QString period(Date start, CalendarUnit unit, const Calendar& calendar) {
    switch (unit) {
        case CalendarUnit::month: return kit::format::date(start, "MMMMy", calendar);
        case CalendarUnit::hour: return kit::format::shortTime(start, calendar);
        case CalendarUnit::weekOfYear:
            return kit::L("Week of %@", kit::format::date(start, "dMMM", calendar));
        default: return kit::format::date(start, "EEEdMMM", calendar);
    }
}

QString hour(int hour) { return QString::asprintf("%02d:00", hour); }

}  // namespace kelto::ChartTableFormat
