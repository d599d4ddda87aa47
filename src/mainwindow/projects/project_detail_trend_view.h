#pragma once

#include <QWidget>

#include <optional>

#include "mainwindow/projects/project_detail_model.h"

class QLabel;

namespace kelto {

class ChartWithTable;
namespace kit {
class BarChart;
}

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
    ChartWithTable* chart() const { return chart_; }
    kit::BarChart* bars() const { return bars_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void paint();

    QLabel* title_;
    kit::BarChart* bars_;
    ChartWithTable* chart_;
    // What the bars show.
    struct Bars {
        std::vector<TrendBucket> buckets;
        std::vector<QString> labels;
        DurationScale scale;
        std::string colorHex;
        bool operator==(const Bars&) const = default;
    };
    std::optional<Bars> shown_;
};

}  // namespace kelto
