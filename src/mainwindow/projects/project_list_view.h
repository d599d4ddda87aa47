#pragma once

#include <QTreeView>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "mainwindow/projects/projects_screen_model.h"

class QLabel;

namespace kelto {

class ProjectListModel;
class SuggestionRow;

// The list column of the projects screen: suggestions with their buttons, the active project
// tree with each project's time, the unassigned time and the archived tree, in one stock tree
// view whose selection is the selected project; the busy capsule floats over its bottom while
// an action runs. It holds no state of its own beyond what the view keeps (expanded rows, scroll).
class ProjectListView : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const std::optional<std::string>&)> select;
        std::function<void(const ProjectSuggestion&)> accept;
        std::function<void(const ProjectSuggestion&)> dismiss;
    };

    explicit ProjectListView(Actions actions, QWidget* parent = nullptr);

    void render(const ProjectsScreenModel::State& state);

    QTreeView* tree() const { return tree_; }
    ProjectListModel* listModel() const { return model_; }
    // The row of a suggested root; null when it is not listed.
    SuggestionRow* suggestionRow(const std::string& root) const;
    QWidget* busyCapsule() const { return capsule_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeCapsule();
    void showSelection(const std::optional<std::string>& projectID);

    Actions actions_;
    ProjectListModel* model_;
    QTreeView* tree_;
    QWidget* capsule_;
    QLabel* busyText_;
    bool rendering_ = false;
};

}  // namespace kelto
