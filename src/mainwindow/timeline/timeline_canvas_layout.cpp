/*
 * Turns a TimelineCanvasInput and a width into geometry for painting and hit-testing. make()
 * clamps the hour height, gets the visible range, splits the width into the axis, the activity
 * lanes and an optional calendar lane, then places gaps, blocks, calendar events and the now line
 * as rectangles. y and dateAt convert between time and height, offset by kVerticalMargin, and the
 * lookups search the placed vectors. initialScroll picks a first scroll value from a focus time;
 * no function keeps state between calls.
 */
#include "mainwindow/timeline/timeline_canvas_layout.h"

#include <algorithm>
#include <cmath>

#include "mainwindow/timeline/timeline_layout.h"

namespace kelto {
namespace {

double rangeHeight(const DateInterval& range, double hourHeight) {
    // A range whose end is before its start gets zero height, not a negative one.
    return std::max(0.0, range.duration() / 3600 * hourHeight);
}

}  // namespace

double TimelineCanvasLayout::clampedHourHeight(double hourHeight) {
    // std::clamp would let a NaN through unchanged, so a non-finite height falls back to 180.
    if (!std::isfinite(hourHeight)) return 180;
    return std::clamp(hourHeight, kMinimumHourHeight, kMaximumHourHeight);
}

namespace {
constexpr double kZoomStep = 1.5;
}  // namespace

double TimelineCanvasLayout::zoomedIn(double hourHeight) {
    // Rounded to whole points, then clamped again. Example: 180 gives 270, and 1440 gives 2160,
    // clamped to 1440; zooming out, 180 gives 120 and 40 gives 27, clamped to 40.
    return clampedHourHeight(std::round(clampedHourHeight(hourHeight) * kZoomStep));
}

double TimelineCanvasLayout::zoomedOut(double hourHeight) {
    return clampedHourHeight(std::round(clampedHourHeight(hourHeight) / kZoomStep));
}

double TimelineCanvasLayout::y(Date date) const {
    // Example: at an hour height of 180, a time 90 minutes after the range's start sits at 12 +
    // 1.5 × 180 = 282.
    return kVerticalMargin + secondsBetween(range.start, date) / 3600 * hourHeight;
}

Date TimelineCanvasLayout::dateAt(double y) const {
    return range.start + (y - kVerticalMargin) / hourHeight * 3600;
}

DateInterval TimelineCanvasLayout::visibleRange(const TimelineCanvasInput& input, Date now,
                                                const Calendar& calendar) {
    // A static empty list, so hidden calendar events do not widen the range and the reference
    // passed stays valid.
    static const std::vector<CalendarEvent> none;
    return TimelineLayout::visibleRange(input.segments, input.showsCalendar ? input.events : none,
                                        input.day, now, calendar);
}

double TimelineCanvasLayout::contentHeightOf(const DateInterval& range, double hourHeight) {
    return rangeHeight(range, clampedHourHeight(hourHeight)) + 2 * kVerticalMargin;
}

double TimelineCanvasLayout::calendarWidthFor(double width, double axisWidth) {
    // Subtracts the axis, the 8-point inset right of the lanes, the 16 points before the calendar
    // lane and the activity minimum. Example: width 500 and axis 50 leave 306, so the lane is 160
    // wide; width 230 leaves 36, under 60, so no lane.
    const double room = width - axisWidth - 8 - 16 - kMinimumActivityWidth;
    return room < kMinimumCalendarWidth ? 0 : std::min(kCalendarWidth, room);
}

double TimelineCanvasLayout::minimumWidth(double axisWidth) {
    // The axis, an activity lane of its minimum width and the inset right of it.
    return axisWidth + kMinimumActivityWidth + 16;
}

Date TimelineCanvasLayout::openingFocus() const {
    // nowY is set only while now lies within the range.
    if (nowY) return dateAt(*nowY);
    std::optional<Date> latest;
    auto consider = [&](Date end) { latest = latest ? std::max(*latest, end) : end; };
    for (const auto& placed : blocks) consider(placed.block.end());
    for (const auto& placed : events) consider(placed.event.end);
    // A block or event ending past the range is held at the range's edge.
    return latest ? std::clamp(*latest, range.start, range.end) : range.start;
}

double TimelineCanvasLayout::initialScroll(Date focus, double viewportHeight) const {
    const double maximum = std::max(0.0, contentHeight - viewportHeight);
    // An hour label reaches about 6 points above and below its line.
    constexpr double kLabelReach = 8;
    constexpr double kFocusRoom = 24;
    const double focusY = y(focus);
    // The scroll values that keep the focus in view; the lowest puts it near the bottom.
    const double lowest = std::clamp(focusY + kFocusRoom - viewportHeight, 0.0, maximum);
    const double highest = std::clamp(focusY - kFocusRoom, lowest, maximum);
    const double lastHour = std::floor(range.duration() / 3600);
    std::optional<double> best;
    for (double k = 0; k <= lastHour; ++k) {
        const double line = kVerticalMargin + k * hourHeight;
        const double from = std::max(lowest, line + kLabelReach - viewportHeight);
        const double to = std::min(highest, line - kLabelReach);
        if (from <= to && (!best || from - lowest < *best - lowest)) best = from;
    }
    if (best) return *best;
    // Too low a viewport for both: the focus stays in view, as near its nearest label as it can.
    const double k = std::clamp(std::round((focusY - kVerticalMargin) / hourHeight), 0.0, lastHour);
    return std::clamp(kVerticalMargin + k * hourHeight - viewportHeight / 2, lowest, highest);
}

TimelineCanvasLayout TimelineCanvasLayout::make(const TimelineCanvasInput& input, double width,
                                                Date now, const Calendar& calendar,
                                                double axisWidth) {
    TimelineCanvasLayout out;
    out.hourHeight = clampedHourHeight(input.hourHeight);
    out.minimumDuration = minimumDurationFor(out.hourHeight);
    out.range = visibleRange(input, now, calendar);
    const double rangeHeight = kelto::rangeHeight(out.range, out.hourHeight);
    out.contentHeight = contentHeightOf(out.range, out.hourHeight);

    out.axis = QRectF(0, kVerticalMargin, axisWidth, rangeHeight);
    const double calendarWidth = input.showsCalendar ? calendarWidthFor(width, axisWidth) : 0;
    // With a calendar lane the activity lanes keep 8 points on their right and the calendar takes
    // 16 more before it; without one the inset is 16.
    const double rightInset = calendarWidth > 0 ? 8 : 16;
    const double calendarSpace = calendarWidth > 0 ? calendarWidth + 16 : 0;
    const double lanesWidth = std::max(0.0, width - axisWidth - rightInset - calendarSpace);
    out.lanesArea = QRectF(axisWidth, kVerticalMargin, lanesWidth, rangeHeight);
    if (calendarWidth > 0) {
        out.calendarLane = QRectF(out.lanesArea.right() + rightInset, kVerticalMargin,
                                  calendarWidth, rangeHeight);
    }

    auto height = [&](Date start, Date end) {
        return secondsBetween(start, end) / 3600 * out.hourHeight;
    };
    auto placeLane = [&](const std::vector<TimelineSegment>& segments, const QRectF& lane,
                         bool showsGaps) {
        auto blocks = TimelineLayout::blocks(segments, out.minimumDuration);
        if (showsGaps) {
            // Gaps are placed only in the single chronological lane, at least 1 point tall even
            // when very short.
            for (const auto& gap : TimelineLayout::gaps(blocks, 120)) {
                out.gaps.push_back({gap, QRectF(lane.left(), out.y(gap.start), lane.width(),
                                                std::max(height(gap.start, gap.end), 1.0))});
            }
        }
        for (auto& block : blocks) {
            PlacedBlock placed{std::move(block), {}, std::nullopt, false};
            const TimelineBlock& b = placed.block;
            // One point shorter than its time, leaving a line between touching blocks, but never
            // under 2 points.
            placed.rect = QRectF(lane.left(), out.y(b.start()), lane.width(),
                                 std::max(height(b.start(), b.end()) - 1, 2.0));
            if (b.projectID()) {
                // A block gets a color only when its project is in the input; otherwise it is
                // painted without one.
                if (auto project = input.projects.find(*b.projectID());
                    project != input.projects.end()) {
                    placed.color = colorFromHex(project->second.colorHex);
                }
            }
            // A block counts as selected when any one of its segments is selected.
            placed.selected = std::any_of(b.segments().begin(), b.segments().end(), [&](auto& s) {
                return input.selectedSegmentIDs.contains(s.id);
            });
            out.blocks.push_back(std::move(placed));
        }
    };

    if (input.grouping == TimelineGrouping::byApp) {
        out.columns = TimelineLayout::columns(input.segments, kColumnLimit);
        const double n = static_cast<double>(out.columns.size());
        // Columns share the lanes area after the spacing between them. Example: 400 points and 3
        // columns give (400 − 12) / 3 ≈ 129.3 each.
        const double laneWidth =
            n > 0 ? std::max(0.0, (lanesWidth - kColumnSpacing * (n - 1)) / n) : 0;
        for (std::size_t i = 0; i < out.columns.size(); ++i) {
            QRectF lane(out.lanesArea.left() + i * (laneWidth + kColumnSpacing),
                        out.lanesArea.top(), laneWidth, rangeHeight);
            out.lanes.push_back(lane);
            placeLane(out.columns[i].segments, lane, false);
        }
    } else {
        out.lanes.push_back(out.lanesArea);
        placeLane(input.segments, out.lanesArea, true);
    }

    if (out.calendarLane) {
        const QRectF lane = *out.calendarLane;
        for (const auto& slot : TimelineLayout::eventSlots(input.events)) {
            const CalendarEvent& e = slot.event;
            // Events outside the range are skipped, and the rest are cut to it, so a rectangle
            // never leaves the lanes' height.
            if (!(e.end > out.range.start && e.start < out.range.end)) continue;
            const Date start = std::max(e.start, out.range.start);
            const Date end = std::min(e.end, out.range.end);
            // Overlapping events split the lane into equal columns, each drawn 2 points narrower
            // than its share, at least 1 point wide.
            const double columnWidth = lane.width() / slot.columnCount;
            out.events.push_back({e, QRectF(lane.left() + columnWidth * slot.column, out.y(start),
                                            std::max(columnWidth - 2, 1.0),
                                            std::max(height(start, end) - 1, 2.0))});
        }
    }

    if (out.range.start <= now && now <= out.range.end) out.nowY = out.y(now);
    return out;
}

const TimelineCanvasLayout::PlacedBlock* TimelineCanvasLayout::blockAt(QPointF point) const {
    // Later blocks are painted above earlier ones: the last hit wins.
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
        if (it->rect.contains(point)) return &*it;
    }
    return nullptr;
}

const TimelineCanvasLayout::PlacedGap* TimelineCanvasLayout::gapAt(QPointF point) const {
    for (const auto& gap : gaps) {
        if (gap.rect.contains(point)) return &gap;
    }
    return nullptr;
}

const TimelineCanvasLayout::PlacedEvent* TimelineCanvasLayout::eventAt(QPointF point) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        if (it->rect.contains(point)) return &*it;
    }
    return nullptr;
}

bool TimelineCanvasLayout::inLane(QPointF point) const {
    return std::any_of(lanes.begin(), lanes.end(), [&](const QRectF& lane) {
        // Left edges count and right edges do not; vertically, any point at or below the top
        // counts, margins included.
        return point.x() >= lane.left() && point.x() < lane.right() && point.y() >= 0;
    });
}

}  // namespace kelto
