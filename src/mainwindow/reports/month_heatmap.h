#pragma once

#include "mainwindow/reports/heatmap_canvas.h"

namespace kelto {

// The month as a calendar: the weekday symbols, then one line per week of day buttons that
// share the width, each with its day number on its level's fill (white on the two darkest).
class MonthHeatmap : public HeatmapCanvas {
    Q_OBJECT
public:
    static constexpr double kSpacing = 4;
    static constexpr double kDayHeight = 34;
    static constexpr double kRadius = 5;

    explicit MonthHeatmap(QWidget* parent = nullptr);

    // The colour of a day's number.
    static QColor numberColor(std::int64_t level, const QPalette& palette);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    std::vector<QRectF> place() const override;
    int step(int key) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    double headerHeight() const;
    double columnWidth() const;
};

}  // namespace kelto
