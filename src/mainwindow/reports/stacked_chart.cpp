/*
 * Paints a StackedChartData. paint turns it into the kit's bar-chart data, resolving each legend
 * colour against the current palette, and hands it to the BarChart shown inside ChartWithTable.
 * The data is kept, so a palette change can repaint it without a new setChart.
 */
#include "mainwindow/reports/stacked_chart.h"

#include <QEvent>
#include <QVBoxLayout>

#include "mainwindow/reports/chart_with_table.h"
#include "shell/kit/bar_chart.h"
#include "shell/kit/colors.h"

namespace kelto {

QColor resolve(const ChartColor& color, const QPalette& palette) {
    // An rgb colour ignores the palette; both kinds of colour are then faded by the colour's
    // opacity.
    QColor c = color.named ? kit::namedColor(*color.named, palette) : kit::color(color.rgb);
    return kit::faded(c, color.opacity);
}

StackedChart::StackedChart(int plotHeight, QWidget* parent)
    : QWidget(parent), bars_(new kit::BarChart), wrapper_(new ChartWithTable(bars_)) {
    bars_->setPlotHeight(plotHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(wrapper_);
}

void StackedChart::setChart(StackedChartData chart, const ChartTableText& text) {
    chart_ = std::move(chart);
    wrapper_->setText(text);
    paint();
}

void StackedChart::paint() {
    const QPalette& p = palette();
    kit::BarChartData data;
    data.valueTitle = chart_.scale.label();
    std::vector<QColor> colors;
    // colors follows legend order, so a segment's series index picks its colour below.
    for (const auto& series : chart_.legend) {
        colors.push_back(resolve(series.color, p));
        data.legend.push_back({series.label, colors.back()});
    }
    data.columns.reserve(chart_.columns.size());
    for (const auto& column : chart_.columns) {
        kit::BarChartData::Column painted{column.label, {}};
        for (const auto& s : column.segments) painted.segments.push_back({s.value, colors[s.series]});
        data.columns.push_back(std::move(painted));
    }
    bars_->setData(std::move(data));
}

void StackedChart::changeEvent(QEvent* event) {
    // Named colours resolve differently in each palette, so the columns are coloured again.
    if (event->type() == QEvent::PaletteChange) paint();
    QWidget::changeEvent(event);
}

}  // namespace kelto
