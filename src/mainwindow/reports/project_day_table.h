#pragma once

#include <QWidget>

#include <functional>
#include <map>
#include <vector>

#include "mainwindow/reports/project_day_table_data.h"

class QGridLayout;
class QLabel;
class QToolButton;

namespace kelto {

namespace kit {
class ElidedLabel;
}
class SeriesDot;

// The week's projects by day as a grid: a header of days that open their day's report, one row
// per root project, a totals row. "Nothing tracked in this period." without rows. A new value
// updates the widgets in place (a project's row follows its key), so focus and hover stay.
class ProjectDayTable : public QWidget {
    Q_OBJECT
public:
    explicit ProjectDayTable(std::function<void(Date day)> onSelectDay, QWidget* parent = nullptr);

    void setData(const ProjectDayTableData& data);
    const ProjectDayTableData& data() const { return data_; }
    // The header button of a column, for tests.
    QWidget* dayButton(int column) const;

private:
    // One row of the grid: its first column and a cell per day, then the total.
    struct Line {
        QWidget* name = nullptr;
        std::vector<QLabel*> cells;
    };
    struct ProjectLine {
        Line line;
        SeriesDot* dot = nullptr;
        kit::ElidedLabel* label = nullptr;
    };

    void render();
    void fitDayButtons(std::size_t count);
    ProjectLine makeProjectLine();
    void setCells(Line& line, const std::vector<double>& seconds, double total, bool semibold);
    void place(Line& line, int row);

    std::function<void(Date)> onSelectDay_;
    ProjectDayTableData data_;
    bool rendered_ = false;
    QLabel* empty_;
    QWidget* grid_;
    QGridLayout* layout_;
    QLabel* projectHeader_;
    std::vector<QToolButton*> dayButtons_;
    QLabel* totalHeader_;
    QWidget* topDivider_;
    std::map<ProjectKey, ProjectLine> lines_;
    QWidget* bottomDivider_;
    Line totals_;
};

}  // namespace kelto
