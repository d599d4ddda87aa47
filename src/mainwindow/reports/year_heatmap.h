#pragma once

#include <QScrollArea>

#include "mainwindow/reports/heatmap_canvas.h"

namespace kelto {

// The year's days as 11-point squares, one column per week and one row per weekday, with the
// month names over the weeks that hold a 1st, every other weekday named at the leading edge
// and the Less-to-More legend below.
class YearHeatmapGrid : public HeatmapCanvas {
    Q_OBJECT
public:
    static constexpr double kCellSize = 11;
    static constexpr double kSpacing = 2;
    static constexpr double kLabelColumn = 14;
    // The weekday labels' column and one gap: where week 0 begins.
    static constexpr double kLeading = kLabelColumn + kSpacing;
    static constexpr double kMonthStrip = 12;
    static constexpr double kStackSpacing = 4;

    explicit YearHeatmapGrid(QWidget* parent = nullptr);

    std::size_t weekCount() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    std::vector<QRectF> place() const override;
    int step(int key) const override;
    void paintEvent(QPaintEvent* event) override;
};

// The year grid in an area that scrolls sideways without showing scroll bars: in a narrow
// window the wheel (either way) moves through the weeks, and the keyboard's day is kept in view.
class YearHeatmap : public QScrollArea {
    Q_OBJECT
public:
    explicit YearHeatmap(QWidget* parent = nullptr);

    void setCells(std::vector<HeatmapCell> cells, const Calendar& calendar);
    void setOnSelectDay(std::function<void(Date)> onSelectDay);
    YearHeatmapGrid* grid() const { return grid_; }

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    YearHeatmapGrid* grid_;
};

}  // namespace kelto
