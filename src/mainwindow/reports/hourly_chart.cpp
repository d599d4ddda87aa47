/*
 * Builds a report section whose content is a stacked chart and whose accessory is a Projects/Apps
 * control. The hourlyGrouping preference holds the choice. Picking a segment writes it, and its
 * change callback calls render. render sets the control from the preference and shows the matching
 * view from the last setData.
 */
#include "mainwindow/reports/hourly_chart.h"

#include "mainwindow/reports/stacked_chart.h"
#include "shell/kit/localization.h"
#include "shell/kit/preferences.h"
#include "shell/kit/segmented_control.h"

namespace kelto {

HourlyChart::HourlyChart(std::string_view title, kit::Preferences& preferences, QWidget* parent)
    : ReportSection(title, new StackedChart(kHeight),
                    new kit::SegmentedControl(kit::L("Colour By"),
                                              {{kit::L("Projects"), {}, {}}, {kit::L("Apps"), {}, {}}}),
                    parent),
      preferences_(preferences),
      chart_(static_cast<StackedChart*>(content())) {
    connect(groupingControl(), &kit::SegmentedControl::selected, this, [this](int index) {
        preferences_.set(UIPreferences::hourlyGrouping, static_cast<HourlyGrouping>(index));
    });
    preferences_.onChange(UIPreferences::hourlyGrouping, this, [this] { render(); });
    render();
}

kit::SegmentedControl* HourlyChart::groupingControl() const {
    return static_cast<kit::SegmentedControl*>(accessory());
}

void HourlyChart::setData(HourlyViews views) {
    views_ = std::move(views);
    render();
}

void HourlyChart::render() {
    const HourlyGrouping grouping = preferences_.value(UIPreferences::hourlyGrouping);
    // The control is set from the stored value on every render.
    groupingControl()->setSelectedIndex(static_cast<int>(grouping));
    const HourlyView& shown = views_.of(grouping);
    chart_->setChart(shown.chart, shown.table);
}

}  // namespace kelto
