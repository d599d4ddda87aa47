/*
 * Paints a chart's table as a measured grid inside a scroll area. setTable caps every text, then
 * measure derives the column widths from the fonts and asks for new geometry. sizeHint, rowTop and
 * paintEvent all build on those widths and on one shared line height. ChartTable passes tables
 * through to its grid and fixes its own height to the grid's, up to kMaxHeight, so only taller
 * tables scroll.
 */
#include "mainwindow/reports/chart_table.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "shell/kit/bidi_isolate.h"
#include "shell/kit/capped_text.h"
#include "shell/kit/painted_text.h"
#include "shell/kit/text_style.h"

namespace kelto {
namespace {

// More than a column can ever show; a longer cell is cut before it is measured.
constexpr qsizetype kCellLimit = 300;

QFont cellFont() { return kit::font(kit::TextStyle::callout); }
QFont headerFont() { return kit::font(kit::TextStyle::callout, kit::Weight::semibold); }
QFont lastCellFont() { return kit::monospacedDigits(cellFont()); }

}  // namespace

ChartTableGrid::ChartTableGrid(QWidget* parent) : QWidget(parent) {
    kit::installPaintedItemsAccessibility();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ChartTableGrid::setTable(const QStringList& columns, const std::vector<QStringList>& rows) {
    columns_.clear();
    // Capping first bounds the cost of measuring and painting each cell by kCellLimit.
    for (const QString& c : columns) columns_ << kit::cappedText(c, kCellLimit);
    rows_.clear();
    rows_.reserve(rows.size());
    for (const QStringList& row : rows) {
        QStringList cells;
        for (const QString& cell : row) cells << kit::cappedText(cell, kCellLimit);
        rows_.push_back(std::move(cells));
    }
    measure();
}

void ChartTableGrid::measure() {
    const QFontMetricsF cell(cellFont());
    const QFontMetricsF header(headerFont());
    const QFontMetricsF last(lastCellFont());
    qsizetype count = columns_.size();
    // A row may hold more cells than there are columns; every cell still gets a width.
    for (const auto& row : rows_) count = std::max(count, row.size());
    widths_.assign(static_cast<std::size_t>(count), 0.0);
    for (qsizetype c = 0; c < columns_.size(); ++c) {
        widths_[std::size_t(c)] = header.horizontalAdvance(columns_[c]);
    }
    for (const auto& row : rows_) {
        for (qsizetype c = 0; c < row.size(); ++c) {
            // The last cell of each row is measured in the monospaced-digit font it is painted in,
            // so its column fits it.
            const auto& metrics = c == row.size() - 1 ? last : cell;
            widths_[std::size_t(c)] =
                std::max(widths_[std::size_t(c)], metrics.horizontalAdvance(row[c]));
        }
    }
    // Rounded up, then capped: an advance of 87.3 gives 88 and one of 500 gives 320; a wider text
    // is elided when painted.
    for (double& w : widths_) w = std::min(std::ceil(w), kMaxColumnWidth);
    updateGeometry();
    update();
}

// Header and data rows share one height, the taller of the header and digit fonts, rounded up.
double ChartTableGrid::lineHeight() const {
    return std::ceil(std::max(QFontMetricsF(headerFont()).height(),
                              QFontMetricsF(lastCellFont()).height()));
}

double ChartTableGrid::rowTop(int row) const {
    // The divider sits in its own grid row between the header and the first data row.
    if (row == 0) return 0;
    // With a line height of 18, row 1 starts at 18 + 1 + 8 = 27 (header, 1-point divider, two
    // spacings) and row 2 at 27 + 22 = 49.
    return lineHeight() + 1 + 2 * kRowSpacing + (row - 1) * (lineHeight() + kRowSpacing);
}

QRectF ChartTableGrid::rowRect(int row) const {
    return QRectF(0, rowTop(row), width(), lineHeight());
}

QSize ChartTableGrid::sizeHint() const {
    double w = 0;
    for (double c : widths_) w += c;
    if (widths_.size() > 1) w += kColumnSpacing * double(widths_.size() - 1);
    const int rows = static_cast<int>(rows_.size());
    // With no rows the grid ends under the divider.
    const double height =
        rows > 0 ? rowTop(rows + 1) - kRowSpacing : lineHeight() + kRowSpacing + 1;
    return QSize(int(std::ceil(w)), int(std::ceil(height)));
}

// Item 0 is the header and item i is data row i - 1, matching rowRect's numbering.
int ChartTableGrid::accessibleItemCount() const { return 1 + static_cast<int>(rows_.size()); }

kit::PaintedItem ChartTableGrid::accessibleItem(int index) const {
    const QStringList& cells = index == 0 ? columns_ : rows_[std::size_t(index - 1)];
    QStringList parts;
    // Each cell is isolated and limited before the row is joined into one comma-separated name.
    for (const QString& c : cells) parts << kit::isolated(c, kit::kJoinedFieldLimit);
    return {rowRect(index), parts.join(QStringLiteral(", ")),
            index == 0 ? QAccessible::ColumnHeader : QAccessible::Row, false};
}

void ChartTableGrid::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QColor text = palette().color(QPalette::WindowText);
    const double line = lineHeight();
    auto drawRow = [&](const QStringList& cells, double top, bool header) {
        double x = 0;
        for (qsizetype c = 0; c < cells.size() && std::size_t(c) < widths_.size(); ++c) {
            const QFont font = header ? headerFont()
                               : c == cells.size() - 1 ? lastCellFont()
                                                       : cellFont();
            const double w = widths_[std::size_t(c)];
            kit::drawTextLine(painter, font, text, QRectF(x, top, w, line), cells[c], Qt::ElideRight);
            x += w + kColumnSpacing;
        }
    };
    drawRow(columns_, 0, true);
    // Centred on the 1-point divider row, which spans line + 4 to line + 5.
    const double dividerY = line + kRowSpacing + 0.5;
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.drawLine(QPointF(0, dividerY), QPointF(width(), dividerY));
    const QRect exposed = event->rect();
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const double top = rowTop(int(r) + 1);
        // Rows wholly outside the repainted area are skipped; the header and divider are drawn on
        // every paint.
        if (top > exposed.bottom() || top + line < exposed.top()) continue;
        drawRow(rows_[r], top, false);
    }
}

void ChartTableGrid::changeEvent(QEvent* event) {
    // Widths and line height come from font metrics, so they are measured again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange) {
        measure();
    }
    QWidget::changeEvent(event);
}

ChartTable::ChartTable(QWidget* parent) : QScrollArea(parent), grid_(new ChartTableGrid) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    setWidget(grid_);
    // Over the section's tint, not a field of its own (setWidget turns filling on).
    grid_->setAutoFillBackground(false);
    fitHeight();
}

void ChartTable::setTable(const QStringList& columns, const std::vector<QStringList>& rows) {
    grid_->setTable(columns, rows);
    fitHeight();
}

void ChartTable::fitHeight() {
    // A grid taller than kMaxHeight is cut to 220 points and scrolls; a shorter one gets exactly
    // its hint.
    setFixedHeight(std::min(kMaxHeight, grid_->sizeHint().height()));
}

}  // namespace kelto
