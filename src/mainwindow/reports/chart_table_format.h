#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "core/calendar.h"
#include "core/date.h"

namespace kelto {

// A chart's data as text: the sentence that describes the chart (its accessible name) and the
// table a chart can be read as instead. Column titles are distinct; cell i of a row belongs
// under column i, and a row may hold fewer cells than there are columns.
struct ChartTableText {
    QString summary;
    QStringList columns;
    std::vector<QStringList> rows;

    bool operator==(const ChartTableText&) const = default;
};

// The labels charts give the first column of their table rows.
namespace ChartTableFormat {

// The label of a bucket that starts at `start` and spans one `unit`: "March 2025" (month),
// "9:00 AM" (hour), "Week of Mar 3" (week of year), "Mon, Mar 3" (any other unit), in the
// calendar's locale and time zone.
QString period(Date start, CalendarUnit unit, const Calendar& calendar);
// "09:00" for hour 9, whatever the locale.
QString hour(int hour);

}  // namespace ChartTableFormat
}  // namespace kelto
