#include "mainwindow/timeline/hour_grid.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "mainwindow/timeline/timeline_shapes.h"

namespace kelto::HourGrid {
namespace {

// One period of the half-hour dash pattern, 3 points on and 3 off, in device pixels.
QImage dashTile(const QColor& color, double dpr) {
    const int on = std::max(1, static_cast<int>(std::lround(3 * dpr)));
    QImage tile(2 * on, std::max(1, static_cast<int>(std::lround(dpr))),
                QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    QPainter p(&tile);
    p.fillRect(QRect(0, 0, on, tile.height()), color);
    return tile;
}

}  // namespace

Lines lines(DateInterval range, double hourHeight, int labelStep) {
    Lines out;
    const double wholeHours = std::floor(range.duration() / 3600);
    if (!std::isfinite(wholeHours) || wholeHours < 0) return out;
    const bool halves = hourHeight >= 100;
    for (int i = 0; i <= wholeHours; ++i) {
        out.hours.push_back(i * hourHeight);
        if (i == wholeHours) break;
        if (halves) out.halfHours.push_back(i * hourHeight + hourHeight / 2);
        for (int minute = labelStep; labelStep > 0 && minute < 60; minute += labelStep) {
            if (halves && minute == 30) continue;
            out.steps.push_back(i * hourHeight + hourHeight * minute / 60);
        }
    }
    return out;
}

void paint(QPainter& painter, const QRectF& rect, DateInterval range, double hourHeight,
           const TimelineStyle& style, const QRectF& exposed, int labelStep) {
    const QRectF visible = rect.intersected(exposed.adjusted(0, -1, 0, 1));
    if (visible.isEmpty()) return;
    const Lines grid = lines(range, hourHeight, labelStep);
    auto shown = [&](double y) {
        return rect.top() + y >= visible.top() && rect.top() + y <= visible.bottom();
    };
    // Lines 0.5 points thick, one device pixel at the least, filled as thin rectangles: a
    // pen sends every line (and every dash of a dashed one) through the stroker on its own.
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const double thickness = std::max(0.5, 1 / dpr);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor hourColor = TimelineStyle::faded(style.secondary, 0.25);
    for (double y : grid.hours) {
        if (!shown(y)) continue;
        painter.fillRect(QRectF(visible.left(), rect.top() + y, visible.width(), thickness),
                         hourColor);
    }
    if (!grid.halfHours.empty() || !grid.steps.empty()) {
        const QBrush dashes = TimelineShapes::tiledBrush(
            dashTile(TimelineStyle::faded(style.secondary, 0.12), dpr), dpr, rect.topLeft());
        for (const auto* dashed : {&grid.halfHours, &grid.steps}) {
            // A long day at the finest labels has thousands of lines: only the exposed ones.
            auto it = std::lower_bound(dashed->begin(), dashed->end(), visible.top() - rect.top());
            for (; it != dashed->end() && shown(*it); ++it) {
                painter.fillRect(QRectF(visible.left(), rect.top() + *it, visible.width(), thickness),
                                 dashes);
            }
        }
    }
    painter.restore();
}

}  // namespace kelto::HourGrid
