#pragma once

#include <QWidget>

#include "mainwindow/projects/project_detail_model.h"

class QLabel;
class QVBoxLayout;

namespace kelto {

// The trend of the window's period: its title, then the project's time per hour, day or month
// as bars in the project's colour, with its table form.
class ProjectDetailTrendView : public QWidget {
    Q_OBJECT
public:
    explicit ProjectDetailTrendView(QWidget* parent = nullptr);
    void render(const ProjectDetailModel::State& state);

    QString titleText() const;

private:
    QLabel* title_;
    // Where the chart with its table goes.
    QWidget* chartSlot_;
};

}  // namespace kelto
