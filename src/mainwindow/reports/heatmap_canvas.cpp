/*
 * Holds the day cells and their rectangles, which subclasses compute in place. It turns clicks,
 * keys, tooltips and accessibility presses into a focused index and a selected date. setCells and
 * every resize call relayout to refresh the rectangles. Hit tests, the focus ring and accessible
 * items then read those rectangles.
 */
#include "mainwindow/reports/heatmap_canvas.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "mainwindow/reports/heatmap_grid.h"
#include "shell/kit/colors.h"
#include "shell/kit/plain_text.h"

namespace kelto {

QColor heatColor(std::int64_t level, const QPalette& palette) {
    // Index 0 is never read, because shade 0 returns the neutral fill.
    static constexpr double kOpacity[] = {0, 0.3, 0.5, 0.75, 1.0};
    const std::int64_t shade = HeatmapGrid::shade(level);
    if (shade == 0) return kit::quaternaryFill(palette);
    return kit::faded(kit::accentColor(palette), kOpacity[shade]);
}

// A fixed zero-offset calendar is used until setCells supplies one.
HeatmapCanvas::HeatmapCanvas(QWidget* parent) : QWidget(parent), calendar_(Calendar::fixedOffset(0)) {
    kit::installPaintedItemsAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
}

void HeatmapCanvas::setCells(std::vector<HeatmapCell> cells, const Calendar& calendar) {
    cells_ = std::move(cells);
    calendar_ = calendar;
    // The keyboard focus is kept only if its index still exists among the new cells.
    if (focused_ && *focused_ >= cells_.size()) focused_.reset();
    updateGeometry();
    relayout();
}

void HeatmapCanvas::setOnSelectDay(std::function<void(Date)> onSelectDay) {
    onSelectDay_ = std::move(onSelectDay);
}

void HeatmapCanvas::relayout() {
    rects_ = place();
    update();
}

QRectF HeatmapCanvas::cellRect(std::size_t index) const {
    return index < rects_.size() ? rects_[index] : QRectF();
}

std::optional<std::size_t> HeatmapCanvas::cellAt(const QPointF& point) const {
    // Linear scan; the first rectangle containing the point wins.
    for (std::size_t i = 0; i < rects_.size(); ++i) {
        if (rects_[i].contains(point)) return i;
    }
    return std::nullopt;
}

kit::PaintedItem HeatmapCanvas::accessibleItem(int index) const {
    const auto i = std::size_t(index);
    return {cellRect(i), HeatmapGrid::cellHelp(cells_[i], calendar_), QAccessible::Button, true};
}

void HeatmapCanvas::select(std::size_t index) {
    // An out-of-range index or an unset callback does nothing.
    if (index < cells_.size() && onSelectDay_) onSelectDay_(cells_[index].date);
}

void HeatmapCanvas::paintFocus(QPainter& painter, double radius) const {
    if (!hasFocus() || !focused_) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    // Grown by 1 point on each side so the 2-point ring surrounds the cell.
    painter.drawRoundedRect(cellRect(*focused_).adjusted(-1, -1, 1, 1), radius, radius);
    painter.restore();
}

bool HeatmapCanvas::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (auto index = cellAt(help->pos())) {
            QToolTip::showText(help->globalPos(),
                               kit::tooltipText(HeatmapGrid::cellHelp(cells_[*index], calendar_)), this,
                               cellRect(*index).toAlignedRect());
        } else {
            QToolTip::hideText();
            // Off any cell the tooltip is hidden and the event ignored, yet it is still reported
            // as handled here.
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

void HeatmapCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The rectangles depend on the size, so they are recomputed after the base handler runs.
    relayout();
}

void HeatmapCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        if (auto index = cellAt(event->position())) {
            // A click also moves the keyboard focus to the clicked day.
            focused_ = index;
            select(*index);
            update();
            return;
        }
    }
    QWidget::mouseReleaseEvent(event);
}

void HeatmapCanvas::keyPressEvent(QKeyEvent* event) {
    if (cells_.empty()) return QWidget::keyPressEvent(event);
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down: {
            // With no focus, the first arrow lands on cell 0. Otherwise a move that leaves the
            // cells is dropped: step -7 from index 3 gives -4, and the focus stays.
            const long long next = focused_ ? (long long)(*focused_) + step(event->key()) : 0;
            if (next >= 0 && next < (long long)cells_.size()) focused_ = std::size_t(next);
            update();
            // Emitted even when the focus did not move.
            if (focused_) emit focusMoved(cellRect(*focused_));
            return;
        }
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (focused_) select(*focused_);
            return;
        default: QWidget::keyPressEvent(event);
    }
}

}  // namespace kelto
