#pragma once

#include <string_view>

#include "mainwindow/reports/hourly_chart_data.h"
#include "mainwindow/reports/report_section.h"

namespace kelto {

class StackedChart;
namespace kit {
class Preferences;
class SegmentedControl;
}  // namespace kit

// The section that spreads a period's time over the 24 clock hours: stacked columns by root
// project or by top app, chosen in its title line for every hourly chart at once and
// remembered, with a label every third hour and the same entries as a table.
class HourlyChart : public ReportSection {
    Q_OBJECT
public:
    static constexpr int kHeight = 180;

    // `title` is a text key ("By Hour", "By Hour of Day").
    HourlyChart(std::string_view title, kit::Preferences& preferences, QWidget* parent = nullptr);

    void setData(HourlyViews views);

    kit::SegmentedControl* groupingControl() const;
    StackedChart* chart() const { return chart_; }

private:
    void render();

    kit::Preferences& preferences_;
    StackedChart* chart_;
    HourlyViews views_;
};

}  // namespace kelto
