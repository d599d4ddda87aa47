#pragma once

#include <QWidget>

#include <string>

#include "mainwindow/reports/trend_chart_data.h"

namespace kelto {

class ChartWithTable;
namespace kit {
class BarChart;
}

// A trend's bars in one colour, readable as a table: the kit's painted columns in the
// chart-or-table wrapper. The colour is a stored colour text; without one (or one that does not
// parse) the bars take the palette's accent colour, again when the palette changes.
class TrendChart : public QWidget {
    Q_OBJECT
public:
    explicit TrendChart(int plotHeight, QWidget* parent = nullptr);

    void setChart(TrendChartData chart, std::string colorHex = {});

    const TrendChartData& chartData() const { return chart_; }
    ChartWithTable* wrapper() const { return wrapper_; }
    kit::BarChart* bars() const { return bars_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void paint();

    TrendChartData chart_;
    std::string colorHex_;
    bool painted_ = false;
    kit::BarChart* bars_;
    ChartWithTable* wrapper_;
};

}  // namespace kelto
