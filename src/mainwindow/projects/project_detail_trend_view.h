#pragma once

#include <QWidget>

#include "mainwindow/projects/project_detail_model.h"

class QLabel;

namespace kelto {

class TrendChart;

// The trend of the window's period: its title, then the project's time per hour, day or month
// as bars in the project's colour (the accent colour when its colour does not parse), which
// can be read as a table instead.
class ProjectDetailTrendView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPlotHeight = 140;

    explicit ProjectDetailTrendView(QWidget* parent = nullptr);
    void render(const ProjectDetailModel::State& state);

    QString titleText() const;
    TrendChart* chart() const { return chart_; }

private:
    QLabel* title_;
    TrendChart* chart_;
};

}  // namespace kelto
