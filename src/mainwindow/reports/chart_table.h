#pragma once

#include <QScrollArea>
#include <QStringList>
#include <QWidget>

#include <vector>

#include "shell/kit/painted_items_accessible.h"

namespace kelto {

// The grid of a chart's table: a semibold header row, a divider, then one line per row; each
// column as wide as its widest cell (a very long one is cut with an ellipsis), 20 points between
// columns and 4 between rows; the last cell of each row in monospaced digits. Screen readers
// read the header and every row as one element each.
class ChartTableGrid : public QWidget, public kit::PaintedItems {
    Q_OBJECT
public:
    static constexpr double kColumnSpacing = 20;
    static constexpr double kRowSpacing = 4;
    // The widest a column grows: a 5 000-character project name must not push the figures
    // out of reach.
    static constexpr double kMaxColumnWidth = 320;

    explicit ChartTableGrid(QWidget* parent = nullptr);

    void setTable(const QStringList& columns, const std::vector<QStringList>& rows);

    // Row 0 is the header, row r + 1 the r-th data row.
    QRectF rowRect(int row) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    int accessibleItemCount() const override;
    kit::PaintedItem accessibleItem(int index) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void measure();
    double lineHeight() const;
    double rowTop(int row) const;

    QStringList columns_;
    std::vector<QStringList> rows_;
    std::vector<double> widths_;
};

// A chart's data as a table: the grid in a vertically scrolling area at most 220 points high; a
// shorter table takes only its own height.
class ChartTable : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kMaxHeight = 220;

    explicit ChartTable(QWidget* parent = nullptr);

    void setTable(const QStringList& columns, const std::vector<QStringList>& rows);
    ChartTableGrid* grid() const { return grid_; }

private:
    void fitHeight();

    ChartTableGrid* grid_;
};

}  // namespace kelto
