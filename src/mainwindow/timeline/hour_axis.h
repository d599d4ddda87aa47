#pragma once

#include <QRectF>
#include <QString>

#include <array>
#include <functional>
#include <vector>

#include "core/calendar.h"
#include "core/date.h"
#include "mainwindow/timeline/timeline_style.h"

class QPainter;

// The time labels left of the lanes: whole hours, and finer steps as the zoom grows.
namespace kelto::HourAxis {

// The axis is never narrower than this, however small the font.
constexpr double kMinimumWidth = 56;
// Between a label's end and the lanes, and between the window's edge and the widest label.
constexpr double kTrailingGap = 8;
constexpr double kLeadingGap = 4;
// The steps the axis may label, in minutes, coarsest first.
constexpr std::array<int, 7> kLabelSteps{60, 30, 15, 10, 5, 2, 1};
// Labels closer together than this crowd one another.
constexpr double kMinimumLabelSpacing = 40;

// The finest step of kLabelSteps whose labels lie at least `minimumSpacing` apart at
// `hourHeight` points per hour; whole hours when none does.
int labelStep(double hourHeight, double minimumSpacing = kMinimumLabelSpacing);

// range start + k hours while k hours do not exceed the range: n + 1 labels for n whole hours.
std::vector<Date> hours(DateInterval range);
// range start + k steps of `stepMinutes` while they do not pass the range's end.
std::vector<Date> ticks(DateInterval range, int stepMinutes);

// The time of day of each hour, in the calendar's locale. Formatting is slow enough to do once
// per range rather than on every paint.
std::vector<QString> labels(DateInterval range, const Calendar& calendar);

// The width that shows every one of `labels` (a day's hours, say) and the all-day strip's caption
// whole in the style's fonts: a larger font widens the axis rather than cutting a digit.
double width(const std::vector<QString>& labels, const TimelineStyle& style);
// The times of a day's hours from `start`, as wide as any label the axis shows: the samples
// width() measures.
std::vector<QString> widthSamples(Date start, const Calendar& calendar);

// The label of tick k, made when first painted.
using LabelOf = std::function<QString(std::size_t k)>;

// The labels of the ticks `spacing` points apart at the top trailing corner of `rect`, each 6
// points above its tick's line and 8 points clear of the trailing edge; only those that cross
// `exposed`.
void paint(QPainter& painter, const QRectF& rect, std::size_t count, const LabelOf& label,
           double spacing, const TimelineStyle& style, const QRectF& exposed);
// Every label of `labels(range, …)` an hour apart.
void paint(QPainter& painter, const QRectF& rect, const std::vector<QString>& labels,
           double hourHeight, const TimelineStyle& style);

}  // namespace kelto::HourAxis
