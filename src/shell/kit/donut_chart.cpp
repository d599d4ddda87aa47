/*
 * Paints a fixed-size ring from the sectors given to setSectors. donutSlices turns the values into
 * angles measured clockwise from twelve o'clock. The painter converts these to Qt's
 * counter-clockwise angles from three o'clock. Each sector is trimmed on both edges to leave a gap
 * of fixed length, except when only one sector is visible.
 */
#include "shell/kit/donut_chart.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "shell/kit/chart_geometry.h"
#include "shell/kit/colors.h"

namespace kelto::kit {

DonutChart::DonutChart(QWidget* parent) : QWidget(parent) {
    setFixedSize(kSize, kSize);
}

void DonutChart::setSectors(std::vector<Sector> sectors) {
    sectors_ = std::move(sectors);
    update();
}

void DonutChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    std::vector<double> values;
    values.reserve(sectors_.size());
    for (const auto& s : sectors_) values.push_back(s.value);
    // Painting pairs slices[i] with sectors_[i], so it relies on donutSlices returning one slice
    // per value, in the same order.
    const auto slices = donutSlices(values);

    // A one-pixel inset keeps the antialiased edge inside the widget.
    const QRectF outer = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double radius = outer.width() / 2;
    const double hole = radius * kHoleRatio;
    const QRectF inner(outer.center() - QPointF(hole, hole), QSizeF(2 * hole, 2 * hole));
    // The gap between sectors is a fixed length, so it is a smaller angle at the outer edge.
    const double outerGap = kInset / radius * 180 / std::numbers::pi;
    // A gap of g pixels at radius r is g/r radians; for example, 2 pixels at radius 50 is about
    // 2.3 degrees.
    const double innerGap = kInset / hole * 180 / std::numbers::pi;
    // A single visible sector is left untrimmed, so it closes into a full ring with no gap.
    const bool several = std::count_if(slices.begin(), slices.end(),
                                       [](const DonutSlice& s) { return s.span > 0; }) > 1;
    painter.setPen(Qt::NoPen);
    for (std::size_t i = 0; i < slices.size(); ++i) {
        const DonutSlice& slice = slices[i];
        if (!(slice.span > 0)) continue;
        // The trim is capped at a quarter of the span, so a tiny sector keeps at least half its
        // angle.
        const double outerTrim = several ? std::min(outerGap / 2, slice.span / 4) : 0;
        const double innerTrim = several ? std::min(innerGap / 2, slice.span / 4) : 0;
        // Qt's angles run counter-clockwise from three o'clock.
        const double outerStart = 90 - slice.start - outerTrim;
        const double outerSpan = -(slice.span - 2 * outerTrim);
        const double innerEnd = 90 - (slice.start + slice.span) + innerTrim;
        const double innerSpan = slice.span - 2 * innerTrim;
        QPainterPath path;
        path.arcMoveTo(outer, outerStart);
        // Draws the outer arc clockwise, then the inner arc back the other way. arcTo joins the
        // two with straight lines, and closeSubpath finishes the ring segment.
        path.arcTo(outer, outerStart, outerSpan);
        path.arcTo(inner, innerEnd, innerSpan);
        path.closeSubpath();
        painter.setBrush(sectors_[i].color);
        painter.drawPath(path);
    }
}

}  // namespace kelto::kit
