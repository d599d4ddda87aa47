#pragma once

#include <QWidget>

#include <vector>

#include "core/calendar.h"
#include "core/weekly_schedule.h"

class QVBoxLayout;

namespace kelto {

// Seven weekday rows in the calendar's weekday order, each with its on/off switch, its time
// ranges and an add button. It keeps no list of its own: setWindows() shows the caller's list,
// and every user action emits windowsEdited() once with the next list.
class WeekScheduleEditor : public QWidget {
    Q_OBJECT
public:
    using Window = WeeklySchedule::Window;

    WeekScheduleEditor(const Calendar& calendar, QString offLabel, QWidget* parent = nullptr);

    void setWindows(const std::vector<Window>& windows);
    const std::vector<Window>& windows() const { return windows_; }

signals:
    void windowsEdited(const std::vector<Window>& windows);

private:
    class DayRow;
    void edit(std::vector<Window> next);

    std::vector<Window> windows_;
    std::vector<DayRow*> rows_;
};

}  // namespace kelto
