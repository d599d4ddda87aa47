#pragma once

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "core/calendar.h"
#include "reporting/heatmap_layout.h"
#include "shell/kit/painted_items_accessible.h"

class QPalette;

namespace kelto {

// The fill of a heatmap day: the faintest neutral for no time, the accent colour at 0.3, 0.5,
// 0.75 and 1 for levels 1 to 4 (above 4 as 4).
QColor heatColor(std::int64_t level, const QPalette& palette);

// What the year and month heatmaps share: painted days that a click, the keyboard (arrows to
// move, Space or Return to choose) or a screen reader's press action hand to `onSelectDay`, and
// whose tooltip and accessible name say the day and its time. Subclasses place the days.
class HeatmapCanvas : public QWidget, public kit::PaintedItems {
    Q_OBJECT
public:
    explicit HeatmapCanvas(QWidget* parent = nullptr);

    void setCells(std::vector<HeatmapCell> cells, const Calendar& calendar);
    void setOnSelectDay(std::function<void(Date)> onSelectDay);
    const std::vector<HeatmapCell>& cells() const { return cells_; }

    // Where day `index` is drawn; empty for a day that has no place.
    QRectF cellRect(std::size_t index) const;
    std::optional<std::size_t> cellAt(const QPointF& point) const;

    int accessibleItemCount() const override { return int(cells_.size()); }
    kit::PaintedItem accessibleItem(int index) const override;
    void pressAccessibleItem(int index) override { select(std::size_t(index)); }

signals:
    // The keyboard's day moved to `rect`: an area showing part of the canvas brings it into view.
    void focusMoved(const QRectF& rect);

protected:
    // The rectangle of every cell, in cell order, for the current size.
    virtual std::vector<QRectF> place() const = 0;
    // How far one arrow key moves in cell order.
    virtual int step(int key) const = 0;

    const Calendar& calendar() const { return calendar_; }
    // The focus ring of the day the keyboard is on.
    void paintFocus(QPainter& painter, double radius) const;
    void relayout();

    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void select(std::size_t index);

    std::vector<HeatmapCell> cells_;
    std::vector<QRectF> rects_;
    Calendar calendar_;
    std::function<void(Date)> onSelectDay_;
    std::optional<std::size_t> focused_;
};

}  // namespace kelto
