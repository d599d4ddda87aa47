#pragma once

#include <QWidget>

#include <cstdint>
#include <vector>

#include "core/calendar.h"
#include "core/weekly_schedule.h"

class QToolButton;

namespace kelto::kit {
class InlineError;
}

namespace kelto {

// Seven weekday rows in the calendar's weekday order, each with its on/off switch, its time
// ranges and an add button. It keeps no list of its own: setWindows() shows the caller's list,
// and every user action emits windowsEdited() once with the next list. A range keeps its row
// through edits (a row moves when its start passes another's), so focus stays on the range
// being edited. Stored ranges the editor could not have made are shown as not valid: times
// outside the day beside the range, ranges of no weekday in a line below the days.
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
    // One key per window of `windows_`: a range's identity across edits.
    std::vector<std::uint64_t> keys_;
    std::uint64_t nextKey_ = 1;
    std::vector<DayRow*> rows_;
    kit::InlineError* noWeekday_ = nullptr;
    QToolButton* removeNoWeekday_ = nullptr;
};

}  // namespace kelto
