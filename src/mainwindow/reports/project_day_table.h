#pragma once

#include <QWidget>

#include <functional>

#include "mainwindow/reports/project_day_table_data.h"

class QGridLayout;
class QLabel;

namespace kelto {

// The week's projects by day as a grid: a header of days that open their day's report, one row
// per root project, a totals row. "Nothing tracked in this period." without rows.
class ProjectDayTable : public QWidget {
    Q_OBJECT
public:
    explicit ProjectDayTable(std::function<void(Date day)> onSelectDay, QWidget* parent = nullptr);

    void setData(const ProjectDayTableData& data);
    const ProjectDayTableData& data() const { return data_; }
    // The header button of a column, for tests.
    QWidget* dayButton(int column) const;

private:
    void rebuild();

    std::function<void(Date)> onSelectDay_;
    ProjectDayTableData data_;
    bool built_ = false;
    QLabel* empty_;
    QWidget* grid_;
    QGridLayout* layout_;
};

}  // namespace kelto
