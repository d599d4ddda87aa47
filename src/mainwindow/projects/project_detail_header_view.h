#pragma once

#include <QWidget>

#include <array>
#include <functional>

#include "mainwindow/projects/project_detail_model.h"

class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace kelto {

namespace kit {
class ElidedLabel;
class ProjectSwatch;
}  // namespace kit

// The top of the project detail: swatch, name and place in the tree, the "Archived" mark, Edit…
// and the action menu; below them the four period cards and "Include sub-projects".
class ProjectDetailHeaderView : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> edit;
        std::function<void()> addSubproject;
        std::function<void()> toggleArchived;
        std::function<void()> remove;
        std::function<void(bool)> includeSubprojects;
    };

    explicit ProjectDetailHeaderView(Actions actions, QWidget* parent = nullptr);
    void render(const ProjectDetailModel::State& state);

    // For tests.
    const kit::ElidedLabel* name() const { return name_; }
    const kit::ElidedLabel* path() const { return path_; }
    const QLabel* archivedMark() const { return archived_; }
    QAction* archiveAction() const { return archiveAction_; }
    QCheckBox* includeSubprojects() const { return include_; }
    QString cardText(std::size_t index) const;

private:
    struct Card {
        QWidget* frame;
        QLabel* label;
        QLabel* value;
    };

    Actions actions_;
    kit::ProjectSwatch* swatch_;
    kit::ElidedLabel* name_;
    kit::ElidedLabel* path_;
    QLabel* archived_;
    QAction* archiveAction_;
    std::array<Card, 4> cards_;
    QCheckBox* include_;
};

}  // namespace kelto
