#pragma once

#include <QWidget>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "mainwindow/projects/project_detail_model.h"

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace kelto {

class ContextItemRow;
namespace kit {
class AppIconView;
class ElidedLabel;
}  // namespace kit
namespace platform {
class Workspace;
}

// "Where the Time Went": the apps with most time, then the context groups, each collapsed until
// opened and then listing its first items; or "No activity in this period.".
class ProjectDetailBreakdownView : public QWidget {
    Q_OBJECT
public:
    // `workspace` opens and reveals contexts; none: they can only be copied.
    explicit ProjectDetailBreakdownView(platform::Workspace* workspace, QWidget* parent = nullptr);
    void render(const ProjectDetailModel::State& state);

    // For tests.
    bool showsEmptyText() const;
    std::vector<QString> appTexts() const;
    std::vector<QString> groupTexts() const;
    // Opens or closes the group shown in place `group`, as a click on its label does.
    void setExpanded(std::size_t group, bool expanded);
    const std::vector<ContextItemRow*>& itemRows(std::size_t group) const;

private:
    struct AppRow {
        QWidget* widget;
        kit::AppIconView* icon;
        kit::ElidedLabel* name;
        QLabel* seconds;
    };
    struct GroupRow {
        QWidget* widget;
        QToolButton* disclosure;
        kit::ElidedLabel* label;
        QLabel* seconds;
        QWidget* items;
        std::vector<ContextItemRow*> rows;
        std::vector<ContextItem> shown;
    };

    void renderItems(GroupRow& group, const std::vector<ContextItem>& items);
    void showExpanded(GroupRow& row, bool expanded);

    platform::Workspace* workspace_;
    QLabel* empty_;
    QWidget* content_;
    std::array<AppRow, ProjectDetail::kShownApps> apps_;
    std::array<GroupRow, ProjectDetail::kShownGroups> groups_;
    std::vector<ContextGroup> current_;
    // The keys of the open groups: a group stays open when it moves to another place.
    std::set<std::string> expanded_;
};

}  // namespace kelto
