#pragma once

#include <functional>
#include <memory>

#include "mainwindow/reports/reports_layout.h"
#include "mainwindow/reports/reports_screen_model.h"
#include "mainwindow/section_screen.h"

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace kelto {
namespace kit {
class AfterPaint;
}

class AppUsageChart;
class BusiestPeriods;
class HourlyChart;
class MonthHeatmap;
class ProjectDayTable;
class ProjectStackChart;
class ProjectTotalsList;
class StatsStrip;
class YearHeatmap;

// The Today and Reports sections: a progress indicator until the first report arrives, then
// the stats strip, the period's layout of charts, lists and tables, and the caption that says
// meetings count toward the project totals. Renders the model's State; picking a day in the
// report hands it to `onSelectDay`.
class ReportsScreen : public SectionScreen {
    Q_OBJECT
public:
    ReportsScreen(AppDatabase& database, CalendarService* calendar, kit::Preferences& preferences,
                  kit::Environment environment, const PeriodSelection& selection,
                  std::function<void(Date day)> onSelectDay, QWidget* parent = nullptr);
    ~ReportsScreen() override;

    // How the main window builds the Today and the Reports section.
    static SectionScreenFactory factory();

    void setSelection(const PeriodSelection& selection) override { model_.setSelection(selection); }

    ReportsScreenModel& model() { return model_; }
    bool showsProgress() const;
    StatsStrip* statsStrip() const { return strip_; }
    QLabel* caption() const { return caption_; }
    // The period's parts as built; null for a part the period does not show.
    ProjectTotalsList* projectTotals() const { return totals_; }
    ProjectDayTable* projectDayTable() const { return dayTable_; }
    BusiestPeriods* busiestPeriods() const { return busiest_; }
    ProjectStackChart* projectStackChart() const { return stackChart_; }
    AppUsageChart* appUsageChart() const { return appUsage_; }
    HourlyChart* hourlyChart() const { return hourly_; }
    MonthHeatmap* monthHeatmap() const { return monthHeatmap_; }
    YearHeatmap* yearHeatmap() const { return yearHeatmap_; }

private:
    void render();
    // The period's parts, unless they are built already.
    void buildFor(const PeriodSelection& selection);
    void build(Period period, int stackChartHeight);
    QWidget* part(const ReportPart& part, int stackChartHeight);
    void setRowsShown(bool shown);

    ReportsScreenModel model_;
    kit::Preferences& preferences_;
    std::function<void(Date)> onSelectDay_;
    QStackedWidget* stack_;
    QWidget* progress_;
    QScrollArea* scroll_;
    StatsStrip* strip_;
    QWidget* body_;
    QVBoxLayout* bodyLayout_;
    QLabel* caption_;
    kit::AfterPaint* rowsAfterStrip_;
    std::optional<Period> built_;
    ProjectTotalsList* totals_ = nullptr;
    ProjectDayTable* dayTable_ = nullptr;
    BusiestPeriods* busiest_ = nullptr;
    ProjectStackChart* stackChart_ = nullptr;
    AppUsageChart* appUsage_ = nullptr;
    HourlyChart* hourly_ = nullptr;
    MonthHeatmap* monthHeatmap_ = nullptr;
    YearHeatmap* yearHeatmap_ = nullptr;
};

}  // namespace kelto
