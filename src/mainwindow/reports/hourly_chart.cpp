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
      chart_(static_cast<StackedChart*>(content())),
      calendar_(Calendar::fixedOffset(0)) {
    connect(groupingControl(), &kit::SegmentedControl::selected, this, [this](int index) {
        preferences_.set(UIPreferences::hourlyGrouping, static_cast<HourlyGrouping>(index));
    });
    preferences_.onChange(UIPreferences::hourlyGrouping, this, [this] { render(); });
    render();
}

kit::SegmentedControl* HourlyChart::groupingControl() const {
    return static_cast<kit::SegmentedControl*>(accessory());
}

void HourlyChart::setData(HourlyInput input, ProjectSeries series, const Calendar& calendar) {
    input_ = std::move(input);
    series_ = std::move(series);
    calendar_ = calendar;
    render();
}

void HourlyChart::render() {
    const HourlyGrouping grouping = preferences_.value(UIPreferences::hourlyGrouping);
    groupingControl()->setSelectedIndex(static_cast<int>(grouping));
    const auto entries = HourlyChartData::entries(input_, series_, grouping);
    chart_->setChart(HourlyChartData::chart(entries,
                                            HourlyChartData::legend(input_, series_, grouping, entries),
                                            calendar_),
                     HourlyChartData::table(entries, grouping));
}

}  // namespace kelto
