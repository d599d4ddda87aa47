/*
 * Shows a trend as single-colour bars inside the chart-or-table wrapper. setChart stores the
 * figures and the colour text, gives the table to the wrapper and calls paint. paint rebuilds the
 * bar data with the resolved colour. A palette change repaints, so the accent fallback follows the
 * current theme.
 */
#include "mainwindow/reports/trend_chart.h"

#include <QEvent>
#include <QVBoxLayout>

#include "mainwindow/reports/chart_with_table.h"
#include "shell/kit/bar_chart.h"
#include "shell/kit/colors.h"

namespace kelto {

TrendChart::TrendChart(int plotHeight, QWidget* parent)
    : QWidget(parent), bars_(new kit::BarChart), wrapper_(new ChartWithTable(bars_)) {
    bars_->setPlotHeight(plotHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(wrapper_);
}

void TrendChart::setChart(TrendChartData chart, std::string colorHex) {
    // The observation redelivers the same figures often; repainting them is wasted work.
    if (painted_ && chart == chart_ && colorHex == colorHex_) return;
    // The table is read from the argument before the argument is moved into chart_.
    wrapper_->setText(chart.table);
    chart_ = std::move(chart);
    colorHex_ = std::move(colorHex);
    paint();
}

void TrendChart::paint() {
    // The colour is resolved at every paint, so the fallback uses the palette in force at that
    // moment.
    const QColor color = kit::colorFromHex(colorHex_, kit::accentColor(palette()));
    kit::BarChartData data;
    data.valueTitle = chart_.scale.label();
    data.columns.reserve(chart_.bars.size());
    // Each bar becomes one column holding a single segment in that colour.
    for (const auto& bar : chart_.bars) data.columns.push_back({bar.label, {{bar.value, color}}});
    bars_->setData(std::move(data));
    painted_ = true;
}

void TrendChart::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) paint();
    QWidget::changeEvent(event);
}

}  // namespace kelto
