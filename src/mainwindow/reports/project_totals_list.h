#pragma once

#include <QWidget>

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "mainwindow/reports/project_totals.h"

class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace kelto {

class ProjectTotalRow;
namespace kit {
class ElidedLabel;
class ProjectSwatch;
class ShareBar;
}  // namespace kit

// The report section of project totals: the project tree with a bar per line measured against
// one scale, rows that open to their sub-projects and the time booked on the project itself,
// and the unassigned line last. Which rows are open is kept per project across new reports.
class ProjectTotalsList : public QWidget {
    Q_OBJECT
public:
    explicit ProjectTotalsList(std::string_view title, QWidget* parent = nullptr);

    void setTotals(ProjectTotals totals);
    const ProjectTotals& totals() const { return totals_; }
    const std::set<std::string>& expanded() const { return expanded_; }
    // Opens or closes a project's row, as its chevron does.
    void toggle(const std::string& projectID);
    // The lines shown, in order, for tests.
    std::vector<ProjectTotalRow*> rows() const;

private:
    void render();

    ProjectTotals totals_;
    std::set<std::string> expanded_;
    bool rendered_ = false;
    QLabel* empty_;
    QWidget* list_;
    QVBoxLayout* listLayout_;
    std::map<std::string, ProjectTotalRow*> rows_;
};

// One line of the list: a chevron (or its empty place), the project's swatch or the unassigned
// dot, the label, the bar and the duration. Reused for its line while the line stays.
class ProjectTotalRow : public QWidget {
    Q_OBJECT
public:
    explicit ProjectTotalRow(QWidget* parent = nullptr);

    void setLine(const ProjectTotals::Line& line);
    const ProjectTotals::Line& line() const { return line_; }
    QToolButton* chevron() const { return chevron_; }
    QString labelText() const;
    QString durationText() const;

signals:
    void toggled();

private:
    ProjectTotals::Line line_;
    QHBoxLayout* layout_;
    QToolButton* chevron_;
    QWidget* chevronSpace_;
    kit::ProjectSwatch* swatch_;
    QWidget* dot_;
    kit::ElidedLabel* label_;
    kit::ShareBar* bar_;
    QLabel* duration_;
};

}  // namespace kelto
