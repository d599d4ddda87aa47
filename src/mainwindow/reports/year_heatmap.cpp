/*
 * Draws the year heatmap and wraps it in an area that scrolls sideways. YearHeatmapGrid places
 * each cell by week column and weekday row using the shared grid helpers. It paints the month and
 * weekday labels, the cells, the keyboard focus and a legend, and it tells the arrow keys how far
 * to move. YearHeatmap holds the grid at its own fixed size, scrolls it with the wheel, and keeps
 * the cell that the focus moves to in view.
 */
#include "mainwindow/reports/year_heatmap.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "mainwindow/reports/heatmap_grid.h"
#include "shell/kit/localization.h"
#include "shell/kit/painted_text.h"

namespace kelto {
namespace {

// One cell plus its gap: 13 points from the start of one week or weekday to the next.
constexpr double kColumn = YearHeatmapGrid::kCellSize + YearHeatmapGrid::kSpacing;
constexpr double kGridTop = YearHeatmapGrid::kMonthStrip + YearHeatmapGrid::kStackSpacing;
// Seven rows with six gaps between them: 7*11 + 6*2 = 89 points.
constexpr double kGridHeight = 7 * YearHeatmapGrid::kCellSize + 6 * YearHeatmapGrid::kSpacing;
// The stack's spacing and the legend's own space above it.
constexpr double kLegendTop = kGridTop + kGridHeight + 2 * YearHeatmapGrid::kStackSpacing;
constexpr double kLegendGap = 3;
constexpr double kRadius = 2;

QFont smallFont(const QFont& base) {
    QFont font = base;
    // Labels use a fixed 9-point size whatever the base font's size.
    font.setPointSizeF(9);
    return font;
}

}  // namespace

YearHeatmapGrid::YearHeatmapGrid(QWidget* parent) : HeatmapCanvas(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

std::size_t YearHeatmapGrid::weekCount() const { return HeatmapGrid::allWeeks(cells()).size(); }

QSize YearHeatmapGrid::sizeHint() const {
    // The label column plus one column per week: 53 weeks give 16 + 53*13 = 705 points. The height
    // is 12 + 4 + 89 + 8 + 11 = 124.
    const double width = kColumn * double(weekCount()) + kLeading;
    return QSize(int(std::ceil(width)), int(std::ceil(kLegendTop + kCellSize)));
}

std::vector<QRectF> YearHeatmapGrid::place() const {
    // A cell that no week slot points to keeps an empty rectangle, which paintEvent skips.
    std::vector<QRectF> rects(cells().size());
    const auto weeks = HeatmapGrid::allWeeks(cells());
    for (std::size_t w = 0; w < weeks.size(); ++w) {
        for (std::size_t row = 0; row < 7; ++row) {
            // An empty slot in a week has no cell and is skipped.
            if (!weeks[w][row]) continue;
            rects[*weeks[w][row]] = QRectF(kLeading + kColumn * double(w), kGridTop + kColumn * double(row),
                                           kCellSize, kCellSize);
        }
    }
    return rects;
}

int YearHeatmapGrid::step(int key) const {
    switch (key) {
        // Left and right move a week, which is seven cells; up and down move one day. Any other
        // key, Down among them, gives +1.
        case Qt::Key_Left: return -7;
        case Qt::Key_Right: return 7;
        case Qt::Key_Up: return -1;
        default: return 1;
    }
}

void YearHeatmapGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = smallFont(this->font());
    const QFontMetricsF metrics(font);
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    painter.setFont(font);
    painter.setPen(secondary);

    // Month names sit on the first text line, at the x of the week each one starts.
    for (const auto& label : HeatmapGrid::monthLabels(cells(), calendar())) {
        kit::drawTextAt(painter, QPointF(kLeading + kColumn * double(label.week), metrics.ascent()),
                        label.text);
    }
    const auto rows = HeatmapGrid::yearRowLabels(calendar());
    for (std::size_t row = 0; row < rows.size(); ++row) {
        // An empty label leaves that weekday's row unnamed.
        if (rows[row].isEmpty()) continue;
        const double top = kGridTop + kColumn * double(row);
        // Right-aligned against the label column's edge and centred vertically on the row.
        const double w = metrics.horizontalAdvance(rows[row]);
        kit::drawTextAt(
            painter,
            QPointF(kLabelColumn - w, top + (kCellSize - metrics.height()) / 2 + metrics.ascent()),
            rows[row]);
    }

    painter.setPen(Qt::NoPen);
    for (std::size_t i = 0; i < cells().size(); ++i) {
        const QRectF r = cellRect(i);
        if (r.isEmpty()) continue;
        painter.setBrush(heatColor(cells()[i].level, palette()));
        painter.drawRoundedRect(r, kRadius, kRadius);
    }
    // Drawn after the cells, so the focus sits on top of them.
    paintFocus(painter, kRadius);

    // The legend: Less, the five shades, More.
    double x = kLeading;
    const double baseline = kLegendTop + (kCellSize - metrics.height()) / 2 + metrics.ascent();
    painter.setPen(secondary);
    const QString less = kit::L("Less");
    kit::drawTextAt(painter, QPointF(x, baseline), less);
    x += metrics.horizontalAdvance(less) + kLegendGap;
    painter.setPen(Qt::NoPen);
    // Five shades, levels 0 to 4, each followed by kLegendGap.
    for (std::int64_t level = 0; level <= 4; ++level) {
        painter.setBrush(heatColor(level, palette()));
        painter.drawRoundedRect(QRectF(x, kLegendTop, kCellSize, kCellSize), kRadius, kRadius);
        x += kCellSize + kLegendGap;
    }
    painter.setPen(secondary);
    kit::drawTextAt(painter, QPointF(x, baseline), kit::L("More"));
}

YearHeatmap::YearHeatmap(QWidget* parent) : QScrollArea(parent), grid_(new YearHeatmapGrid) {
    setFrameShape(QFrame::NoFrame);
    // With both bars hidden, only the wheel and ensureVisible scroll the grid.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not resizable, so the grid keeps its own size and the area scrolls over it when the area is
    // narrower.
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    setWidget(grid_);
    grid_->setAutoFillBackground(false);
    grid_->resize(grid_->sizeHint());
    // The height is fixed to the grid's, so nothing ever scrolls vertically.
    setFixedHeight(grid_->sizeHint().height());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(grid_, &HeatmapCanvas::focusMoved, this, [this](const QRectF& cell) {
        const QPointF center = cell.center();
        // Keeps the cell's centre in view with a margin of one column horizontally and none
        // vertically.
        ensureVisible(int(center.x()), int(center.y()), int(std::ceil(kColumn)), 0);
    });
}

void YearHeatmap::wheelEvent(QWheelEvent* event) {
    QScrollBar* bar = horizontalScrollBar();
    // A wheel that turns one way only (a mouse's) scrolls the weeks; past either end it is left
    // to the page around, which then scrolls.
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    const bool sideways = std::abs(angle.x()) > std::abs(angle.y());
    double delta = 0;
    // Touchpads report pixel deltas, which are used as they are. Otherwise each 120-unit notch
    // scrolls wheelScrollLines columns: one notch at 3 lines moves 39 points.
    if (!pixels.isNull()) {
        // The dominant axis is used, so a vertical wheel scrolls the weeks sideways.
        delta = sideways ? pixels.x() : pixels.y();
    } else {
        const double notches = (sideways ? angle.x() : angle.y()) / 120.0;
        delta = notches * QApplication::wheelScrollLines() * kColumn;
    }
    // Subtracting makes a forward turn (positive delta) move toward earlier weeks; the clamp keeps
    // the value within the bar's range.
    const int target = std::clamp(bar->value() - int(std::lround(delta)), bar->minimum(), bar->maximum());
    // At either end the event is ignored, so it passes to the parent, which then scrolls.
    if (target == bar->value()) {
        event->ignore();
        return;
    }
    bar->setValue(target);
    event->accept();
}

void YearHeatmap::setCells(std::vector<HeatmapCell> cells, const Calendar& calendar) {
    grid_->setCells(std::move(cells), calendar);
    // New cells can change the week count and so the grid's width; resizing applies it.
    grid_->resize(grid_->sizeHint());
}

void YearHeatmap::setOnSelectDay(std::function<void(Date)> onSelectDay) {
    grid_->setOnSelectDay(std::move(onSelectDay));
}

}  // namespace kelto
