#pragma once

#include <QWidget>

#include <vector>

#include "mainwindow/projects/project_detail_model.h"

class QLabel;
class QVBoxLayout;

namespace kelto {

namespace kit {
class ElidedLabel;
class ProjectSwatch;
}  // namespace kit

// "By Sub-project": the time assigned to the shown project itself and to each project below it,
// one flat list, or "No time in this period.".
class ProjectDetailSubprojectsView : public QWidget {
    Q_OBJECT
public:
    explicit ProjectDetailSubprojectsView(QWidget* parent = nullptr);
    void render(const ProjectDetailModel::State& state);

    // The rows' labels and durations as shown, for tests.
    std::vector<QString> rowTexts() const;
    bool showsEmptyText() const;

private:
    struct Row {
        QWidget* widget;
        kit::ProjectSwatch* swatch;
        kit::ElidedLabel* label;
        QLabel* seconds;
    };

    QVBoxLayout* rows_;
    QLabel* empty_;
    std::vector<Row> pool_;
};

}  // namespace kelto
