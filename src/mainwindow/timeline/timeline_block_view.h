#pragma once

#include <QPixmap>
#include <QRectF>
#include <QString>

#include <optional>
#include <string>

#include "core/calendar.h"
#include "core/color.h"
#include "mainwindow/timeline/timeline_block.h"
#include "mainwindow/timeline/timeline_style.h"

class QPainter;

// One block of recorded activity, painted into the rectangle the canvas gives it.
namespace kelto::TimelineBlockView {

// How much text a block of a given drawn height shows.
struct LabelLayout {
    bool visible = false;          // from 16 points
    bool contextInFirstRow = false;  // under 34 points, when there is a context
    bool contextSecondRow = false;   // from 34 points, when there is a context
    double topInset = 1;
    bool operator==(const LabelLayout&) const = default;
};
LabelLayout labelLayout(double height, bool hasContext);

// The short label of the block's main segment's context; none without a context value.
std::optional<std::string> contextLabel(const TimelineBlock& block);

// "Mail, Inbox, 9:00 AM–10:15 AM (1h 15m)": the tooltip and the accessibility name.
QString tooltip(const TimelineBlock& block, const Calendar& calendar);

struct Appearance {
    std::optional<Rgb> color;  // the project's; gray at a lighter opacity without one
    bool selected = false;
    // The app's icon at 13 points (and the device's pixel ratio).
    QPixmap appIcon;
};

void paint(QPainter& painter, const QRectF& rect, const TimelineBlock& block,
           const Appearance& appearance, const TimelineStyle& style);

}  // namespace kelto::TimelineBlockView
