#pragma once

#include <QWidget>

#include "mainwindow/reports/chart_table_format.h"
#include "mainwindow/reports/stacked_chart_data.h"

class QPalette;

namespace kelto {

class ChartWithTable;
namespace kit {
class BarChart;
}

// A chart colour in a palette: named colours take the palette's light or dark value.
QColor resolve(const ChartColor& color, const QPalette& palette);

// A stacked column chart with its table: the kit's painted columns in the chart-or-table
// wrapper, coloured for the palette in use (again when the palette changes).
class StackedChart : public QWidget {
    Q_OBJECT
public:
    explicit StackedChart(int plotHeight, QWidget* parent = nullptr);

    void setChart(StackedChartData chart, const ChartTableText& text);

    const StackedChartData& chartData() const { return chart_; }
    ChartWithTable* wrapper() const { return wrapper_; }
    kit::BarChart* bars() const { return bars_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void paint();

    StackedChartData chart_;
    kit::BarChart* bars_;
    ChartWithTable* wrapper_;
};

}  // namespace kelto
