/*
 * Draws a month of heatmap cells as a seven-column calendar on top of HeatmapCanvas. place
 * computes a rectangle for each cell from the weeks HeatmapGrid::presentWeeks finds. paintEvent
 * draws the weekday headers, then each placed cell's fill and day number, then the focus ring.
 * Column width follows the widget's current width, while the height is set by the header and the
 * number of week rows. step gives the change in cell index for arrow-key navigation.
 */
#include "mainwindow/reports/month_heatmap.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "mainwindow/reports/heatmap_grid.h"
#include "shell/kit/painted_text.h"
#include "shell/kit/text_style.h"

namespace kelto {

MonthHeatmap::MonthHeatmap(QWidget* parent) : HeatmapCanvas(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QColor MonthHeatmap::numberColor(std::int64_t level, const QPalette& palette) {
    // Levels 3 and above get white numbers, and lower levels use the window text colour.
    return level >= 3 ? QColor(Qt::white) : palette.color(QPalette::WindowText);
}

double MonthHeatmap::headerHeight() const {
    return std::ceil(QFontMetricsF(kit::font(kit::TextStyle::caption2)).height());
}

// Seven columns share the width left after six gaps, clamped at zero when the widget is narrow.
// For example, width 328 gives (328 - 24) / 7 ≈ 43.4.
double MonthHeatmap::columnWidth() const { return std::max(0.0, (width() - 6 * kSpacing) / 7); }

QSize MonthHeatmap::sizeHint() const {
    const double weeks = double(HeatmapGrid::presentWeeks(cells()).size());
    // The header, then a gap and a day row per week. For example, a 13-pixel header and 5 weeks
    // give 13 + 5 × 38 = 203.
    const double height = headerHeight() + weeks * (kSpacing + kDayHeight);
    // The preferred width is 44 per column plus the gaps: 7 × 44 + 24 = 332.
    return QSize(7 * 44 + 6 * int(kSpacing), int(std::ceil(height)));
}

// The minimum width allows 24 per column with no gaps (168), and keeps the preferred height.
QSize MonthHeatmap::minimumSizeHint() const { return QSize(7 * 24, sizeHint().height()); }

std::vector<QRectF> MonthHeatmap::place() const {
    // A cell that no week holds keeps an empty QRectF, which paintEvent skips.
    std::vector<QRectF> rects(cells().size());
    const auto weeks = HeatmapGrid::presentWeeks(cells());
    const double column = columnWidth();
    for (std::size_t w = 0; w < weeks.size(); ++w) {
        const double top = headerHeight() + kSpacing + double(w) * (kDayHeight + kSpacing);
        for (std::size_t row = 0; row < 7; ++row) {
            // Each week lists an optional cell index for each of the seven weekday positions. An
            // empty slot stays blank, and the position sets the x offset.
            if (!weeks[w][row]) continue;
            rects[*weeks[w][row]] = QRectF(double(row) * (column + kSpacing), top, column, kDayHeight);
        }
    }
    return rects;
}

// Left and Right move one day and Up moves a week back. Every other key, Down included, moves a
// week forward.
int MonthHeatmap::step(int key) const {
    switch (key) {
        case Qt::Key_Left: return -1;
        case Qt::Key_Right: return 1;
        case Qt::Key_Up: return -7;
        default: return 7;
    }
}

void MonthHeatmap::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double column = columnWidth();

    const QFont header = kit::font(kit::TextStyle::caption2);
    const QFontMetricsF headerMetrics(header);
    painter.setFont(header);
    painter.setPen(palette().color(QPalette::PlaceholderText));
    const auto symbols = HeatmapGrid::weekdaySymbols(calendar());
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        const double w = headerMetrics.horizontalAdvance(symbols[i]);
        // Each symbol is centred in its column, with its baseline at the ascent so the text's top
        // sits at y = 0.
        kit::drawTextAt(
            painter,
            QPointF(double(i) * (column + kSpacing) + (column - w) / 2, headerMetrics.ascent()),
            symbols[i]);
    }

    const QFont number = kit::monospacedDigits(kit::font(kit::TextStyle::caption));
    const QFontMetricsF metrics(number);
    painter.setFont(number);
    for (std::size_t i = 0; i < cells().size(); ++i) {
        const QRectF r = cellRect(i);
        if (r.isEmpty()) continue;
        painter.setPen(Qt::NoPen);
        painter.setBrush(heatColor(cells()[i].level, palette()));
        painter.drawRoundedRect(r, kRadius, kRadius);
        const QString day = QString::number(calendar().components(cells()[i].date).day);
        painter.setPen(numberColor(cells()[i].level, palette()));
        // The number is centred in both directions, using the advance for the width and the font
        // height for the height.
        kit::drawTextAt(painter,
                        QPointF(r.center().x() - metrics.horizontalAdvance(day) / 2,
                                r.top() + (r.height() - metrics.height()) / 2 + metrics.ascent()),
                        day);
    }
    // The focus ring is drawn last, so it lies over the cell fills.
    paintFocus(painter, kRadius);
}

}  // namespace kelto
