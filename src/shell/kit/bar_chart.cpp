/*
 * Paints a stacked column chart with a value axis, column labels and a wrapping legend, and tells
 * the layout its height at a given width. geometry() is worked out again from the data and the
 * current width on each call. The legend's rows come from legendItems over cached label widths,
 * and legendHeight, legendRect and paintEvent all lay it out the same way.
 */
#include "shell/kit/bar_chart.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

#include "shell/kit/capped_text.h"
#include "shell/kit/chart_geometry.h"
#include "shell/kit/colors.h"
#include "shell/kit/painted_text.h"
#include "shell/kit/text_style.h"

namespace kelto::kit {
namespace {

constexpr double kLegendTop = 8;
constexpr double kLegendDot = 8;
constexpr double kLegendGap = 4;
constexpr double kLegendItemSpacing = 14;
constexpr double kLegendRowSpacing = 4;
constexpr double kLegendLabelWidth = 180;
constexpr double kAxisGap = 6;
constexpr double kColumnFill = 0.7;

QFont axisFont() { return font(TextStyle::caption2); }
QFont legendFont() { return font(TextStyle::caption); }

// Whole values print without a decimal point (20 as "20"); others keep three significant digits,
// so 1.2345 prints as "1.23".
QString tickText(double value) {
    return std::abs(value - std::round(value)) < 1e-9 ? QString::number(std::llround(value))
                                                       : QString::number(value, 'g', 3);
}

// The legend's items, with labels this wide, laid out in rows of `width`.
std::vector<QRectF> legendItems(const std::vector<double>& labelWidths, double width) {
    const QFontMetricsF metrics(legendFont());
    std::vector<QRectF> rects;
    double x = 0;
    double y = 0;
    const double h = std::max(kLegendDot, metrics.height());
    for (const double labelWidth : labelWidths) {
        // A label wider than 180 counts as 180; drawTextLine elides the rest when painting.
        const double w = kLegendDot + kLegendGap + std::min(kLegendLabelWidth, labelWidth);
        // Only an item that is not first in its row wraps. Example: width 300 and items 100 wide
        // start at 0 and 114; the third would end at 328, so it starts a new row.
        if (x > 0 && x + w > width) {
            x = 0;
            y += h + kLegendRowSpacing;
        }
        rects.emplace_back(x, y, w, h);
        x += w + kLegendItemSpacing;
    }
    return rects;
}

}  // namespace

BarChart::BarChart(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void BarChart::setData(BarChartData data) {
    // Labels are capped at 200 characters before they are measured, and the cached widths are
    // dropped because they belong to the old labels.
    for (auto& item : data.legend) item.label = cappedText(item.label, 200);
    data_ = std::move(data);
    legendWidthsFont_.reset();
    updateGeometry();
    update();
}

void BarChart::setPlotHeight(int height) {
    plotHeight_ = height;
    updateGeometry();
    update();
}

const std::vector<double>& BarChart::legendLabelWidths() const {
    const QFont font = legendFont();
    // Compares the whole QFont, so any change to it measures the labels again.
    if (legendWidthsFont_ != font) {
        const QFontMetricsF metrics(font);
        legendWidths_.clear();
        for (const auto& item : data_.legend) {
            legendWidths_.push_back(metrics.horizontalAdvance(item.label));
        }
        legendWidthsFont_ = font;
    }
    return legendWidths_;
}

double BarChart::legendHeight(double width) const {
    if (data_.legend.empty()) return 0;
    const auto items = legendItems(legendLabelWidths(), width);
    // Rows only go down, so the last item has the lowest bottom; the gap above the legend is added
    // to it.
    return kLegendTop + items.back().bottom();
}

int BarChart::heightForWidth(int width) const {
    return plotHeight_ + int(std::ceil(legendHeight(width)));
}

QSize BarChart::sizeHint() const { return QSize(400, heightForWidth(400)); }
// The legend's rows follow the width given (height for width), not the narrowest one.
QSize BarChart::minimumSizeHint() const { return QSize(120, plotHeight_); }

BarChart::Geometry BarChart::geometry() const {
    const QFontMetricsF metrics(axisFont());
    Geometry g;
    double tallest = 0;
    for (const auto& column : data_.columns) {
        double total = 0;
        for (const auto& s : column.segments) {
            // Only finite positive segments count, the same ones paintEvent stacks, so every
            // column fits under the axis.
            if (std::isfinite(s.value) && s.value > 0) total += s.value;
        }
        tallest = std::max(tallest, total);
    }
    // An empty or all-zero chart still gets an axis from 0 to 1.
    g.maxValue = tallest > 0 ? tallest : 1;
    g.ticks = axisTicks(g.maxValue);
    double labelWidth = 0;
    for (double t : g.ticks) labelWidth = std::max(labelWidth, metrics.horizontalAdvance(tickText(t)));
    const double titleHeight = data_.valueTitle.isEmpty() ? 0 : metrics.height() + 4;
    const double top = titleHeight + metrics.height() / 2;
    // One text line plus the gap is left below the plot for the column labels.
    const double bottom = plotHeight_ - metrics.height() - kAxisGap;
    // The tick labels stand to the right of the plot, so the plot takes the width minus the widest
    // label; each side stays at least 1.
    g.plot = QRectF(0, top, std::max(1.0, width() - labelWidth - kAxisGap),
                    std::max(1.0, bottom - top));
    g.labelTop = g.plot.bottom() + kAxisGap / 2;
    return g;
}

QRectF BarChart::columnRect(std::size_t index) const {
    const Geometry g = geometry();
    // Same slots as paintEvent: a 400-wide plot with 10 columns gives slot 40 and a 28-wide bar, 6
    // into its slot, spanning the whole plot height.
    const double slot = g.plot.width() / std::max<std::size_t>(1, data_.columns.size());
    const double w = std::max(1.0, slot * kColumnFill);
    return QRectF(g.plot.left() + slot * double(index) + (slot - w) / 2, g.plot.top(), w,
                  g.plot.height());
}

QRectF BarChart::legendRect() const {
    const double h = legendHeight(width());
    // It starts below the same top gap that legendHeight counts, so its height is that height
    // minus the gap.
    return QRectF(0, plotHeight_ + kLegendTop, width(), std::max(0.0, h - kLegendTop));
}

void BarChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Geometry g = geometry();
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    const QColor grid = faded(palette().color(QPalette::WindowText), 0.12);
    const QFont axis = axisFont();
    const QFontMetricsF metrics(axis);
    painter.setFont(axis);

    if (!data_.valueTitle.isEmpty()) {
        painter.setPen(secondary);
        // Over the value labels, ending at the trailing edge.
        const QString title = metrics.elidedText(data_.valueTitle, Qt::ElideRight, width());
        kit::drawTextAt(
            painter, QPointF(width() - metrics.horizontalAdvance(title), metrics.ascent()), title);
    }
    // axisTicks ends at or above maxValue, so the last tick maps to the top of the plot and every
    // stack fits under it.
    const double top = g.ticks.back();
    auto yOf = [&](double value) { return g.plot.bottom() - value / top * g.plot.height(); };
    // Lines and bars are whole-pixel rectangles without antialiasing: the rasterizer's fastest
    // path, and stacked segments meet without a blended seam.
    painter.setRenderHint(QPainter::Antialiasing, false);
    auto pixel = [](double v) { return int(std::lround(v)); };
    const int plotLeft = pixel(g.plot.left());
    const int plotRight = pixel(g.plot.right());
    for (double tick : g.ticks) {
        const int y = pixel(yOf(tick));
        painter.fillRect(QRect(plotLeft, y, plotRight - plotLeft + 1, 1), grid);
        painter.setPen(secondary);
        // The label is centred vertically on the grid line's pixel row.
        kit::drawTextAt(
            painter,
            QPointF(g.plot.right() + kAxisGap, y + 0.5 - metrics.height() / 2 + metrics.ascent()),
            tickText(tick));
    }

    const std::size_t count = data_.columns.size();
    const double slot = g.plot.width() / std::max<std::size_t>(1, count);
    const double barWidth = std::max(1.0, slot * kColumnFill);
    for (std::size_t i = 0; i < count; ++i) {
        const double x = g.plot.left() + slot * double(i) + (slot - barWidth) / 2;
        const int left = pixel(x);
        const int width = std::max(1, pixel(x + barWidth) - left);
        double base = 0;
        for (const auto& segment : data_.columns[i].segments) {
            // Written this way so that NaN, for which every comparison is false, is skipped too.
            if (!(segment.value > 0) || !std::isfinite(segment.value)) continue;
            // Both ends are rounded from the running total, so each segment's top is exactly the
            // next one's bottom.
            const int bottom = pixel(yOf(base));
            const int y = pixel(yOf(base + segment.value));
            // A segment under half a pixel may round to no height and is skipped, but it still
            // raises the base.
            if (bottom > y) painter.fillRect(QRect(left, y, width, bottom - y), segment.color);
            base += segment.value;
        }
    }
    painter.setRenderHint(QPainter::Antialiasing);

    // Column labels, every n-th one so that neighbours never touch; labels may stand over only
    // some columns (every third hour), which leaves them more room.
    double widest = 0;
    // Starts at the column count, so a single label gets the room of the whole plot.
    std::size_t closest = count;
    std::optional<std::size_t> previous;
    for (std::size_t i = 0; i < count; ++i) {
        if (data_.columns[i].label.isEmpty()) continue;
        widest = std::max(widest, metrics.horizontalAdvance(data_.columns[i].label));
        if (previous) closest = std::min(closest, i - *previous);
        previous = i;
    }
    const double room = std::max(1.0, slot * double(std::max<std::size_t>(1, closest)));
    // Example: slot 10 and a label on every third column give room 30; a 40-wide label plus 6 of
    // margin needs ceil(46 / 30) = 2, so every second label is drawn.
    const std::size_t stride = std::max<std::size_t>(1, std::size_t(std::ceil((widest + 6) / room)));
    painter.setPen(secondary);
    std::size_t shown = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const QString& label = data_.columns[i].label;
        if (label.isEmpty()) continue;
        // Counts labelled columns only, so the stride steps through labels, not columns.
        if (shown++ % stride != 0) continue;
        const double center = g.plot.left() + slot * (double(i) + 0.5);
        const double w = metrics.horizontalAdvance(label);
        // Centred under its column, but clamped to stay inside the widget at either edge.
        const double x = std::clamp(center - w / 2, 0.0, std::max(0.0, width() - w));
        kit::drawTextAt(painter, QPointF(x, g.labelTop + metrics.ascent()), label);
    }

    if (data_.legend.empty()) return;
    const QRectF legend = legendRect();
    const auto items = legendItems(legendLabelWidths(), legend.width());
    const QFont legendText = legendFont();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const QRectF r = items[i].translated(legend.topLeft());
        painter.setPen(Qt::NoPen);
        painter.setBrush(data_.legend[i].color);
        painter.drawEllipse(QRectF(r.left(), r.center().y() - kLegendDot / 2, kLegendDot, kLegendDot));
        const double textLeft = r.left() + kLegendDot + kLegendGap;
        drawTextLine(painter, legendText, palette().color(QPalette::WindowText),
                     QRectF(textLeft, r.top(), r.right() - textLeft, r.height()), data_.legend[i].label,
                     Qt::ElideRight);
    }
}

}  // namespace kelto::kit
