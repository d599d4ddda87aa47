#pragma once

#include <QWidget>

#include "mainwindow/apps/app_detail_model.h"

class QLabel;
class QVBoxLayout;

namespace kelto {

class TrendChart;
namespace kit {
class AppIconView;
class TurnBatches;
}
namespace platform {
class Workspace;
}

// The selected app's pane: header, trend and "What Was Done" in a scroll area. Built anew for
// each selected app, so its expansions and chart start fresh.
class AppDetailView : public QWidget {
    Q_OBJECT
public:
    AppDetailView(AppDatabase& database, const AppUsage& app, double totalSeconds,
                  const PeriodSelection& selection, const std::string& search,
                  platform::Workspace& workspace, kit::Environment environment,
                  QWidget* parent = nullptr);
    ~AppDetailView() override;

    static constexpr int kChartHeight = 150;

    AppDetailModel& model() { return model_; }
    TrendChart* trend() const { return trend_; }
    // The rows of the breakdown now shown.
    int shownItemRows() const;
    // Rows of open groups are still being added, a few per turn of the event loop.
    bool buildingRows() const;
    QLabel* emptyLine() const { return empty_; }

private:
    void render();
    void renderGroups();

    AppDetailModel model_;
    platform::Workspace& workspace_;
    QLabel* name_;
    QLabel* bundleID_;
    QLabel* duration_;
    QLabel* share_;
    TrendChart* trend_;
    QLabel* empty_;
    QVBoxLayout* groupsColumn_;
    QWidget* groupsBox_ = nullptr;
    std::vector<AppDetailModel::ShownGroup> shownGroups_;
    kit::TurnBatches* rowBuilds_;
};

}  // namespace kelto
