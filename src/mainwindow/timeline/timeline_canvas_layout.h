#pragma once

#include <QPointF>
#include <QRectF>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/calendar.h"
#include "core/calendar_event.h"
#include "core/color.h"
#include "core/project.h"
#include "core/weekly_schedule.h"
#include "mainwindow/timeline/event_slot.h"
#include "mainwindow/timeline/hour_axis.h"
#include "mainwindow/timeline/timeline_block.h"
#include "mainwindow/timeline/timeline_column.h"
#include "mainwindow/timeline/timeline_gap.h"
#include "mainwindow/timeline/timeline_grouping.h"
#include "storage/timeline_segment.h"

namespace kelto {

// What the canvas shows; the screen hands it over whole on every change.
struct TimelineCanvasInput {
    std::vector<TimelineSegment> segments;
    std::map<std::string, Project> projects;
    std::optional<WeeklySchedule> workHours;
    std::vector<CalendarEvent> events;
    bool showsCalendar = false;
    DateInterval day;
    double hourHeight = 180;
    TimelineGrouping grouping = TimelineGrouping::chronological;
    std::set<std::string> selectedSegmentIDs;

    bool operator==(const TimelineCanvasInput&) const = default;
};

// Where everything of the scrolling lanes goes, in the lanes widget's coordinates: the hour axis
// at the left (as wide as its labels need, HourAxis::width), the lanes area, the calendar lane
// at the right; the range's start lies 12 points below the top. Pure geometry, so hit-testing
// and painting agree.
struct TimelineCanvasLayout {
    // The hour axis's width at the smallest fonts.
    static constexpr double kAxisWidth = HourAxis::kMinimumWidth;
    static constexpr double kVerticalMargin = 12;
    static constexpr double kCalendarWidth = 160;
    // A narrow canvas takes the calendar lane down to its minimum, then drops it, before the
    // activity lanes get under their minimum.
    static constexpr double kMinimumCalendarWidth = 60;
    static constexpr double kMinimumActivityWidth = 120;
    static constexpr double kColumnSpacing = 6;
    static constexpr int kColumnLimit = 6;

    struct PlacedBlock {
        TimelineBlock block;
        QRectF rect;
        std::optional<Rgb> color;  // the project's, when it has a valid one
        bool selected = false;
    };
    struct PlacedGap {
        TimelineGap gap;
        QRectF rect;
    };
    struct PlacedEvent {
        CalendarEvent event;
        QRectF rect;
    };

    DateInterval range;
    double hourHeight = 180;
    double minimumDuration = 280;
    double contentHeight = 0;
    QRectF axis;
    QRectF lanesArea;
    std::optional<QRectF> calendarLane;
    // The lanes' rectangles: one, or one per column.
    std::vector<QRectF> lanes;
    std::vector<TimelineColumn> columns;  // by-app grouping only
    std::vector<PlacedGap> gaps;
    std::vector<PlacedBlock> blocks;
    std::vector<PlacedEvent> events;
    std::optional<double> nowY;

    // The seconds 14 points cover at an hour height.
    static double minimumDurationFor(double hourHeight) { return 14 / hourHeight * 3600; }
    static constexpr double kMinimumHourHeight = 40;
    static constexpr double kMaximumHourHeight = 1440;
    // An hour height read from outside: 180 when not finite, else kept within 40...1440.
    static double clampedHourHeight(double hourHeight);
    // One step of the zoom buttons and keys: half as much again, or two thirds, in whole points,
    // within the bounds.
    static double zoomedIn(double hourHeight);
    static double zoomedOut(double hourHeight);

    static TimelineCanvasLayout make(const TimelineCanvasInput& input, double width, Date now,
                                     const Calendar& calendar, double axisWidth = kAxisWidth);
    // make()'s range and content height alone, without placing anything.
    static DateInterval visibleRange(const TimelineCanvasInput& input, Date now,
                                     const Calendar& calendar);
    static double contentHeightOf(const DateInterval& range, double hourHeight);
    // The calendar lane's width on a canvas of `width`; 0 where it gives way to the activity.
    static double calendarWidthFor(double width, double axisWidth = kAxisWidth);
    // The narrowest canvas that keeps an activity lane of its minimum width.
    static double minimumWidth(double axisWidth);
    // What the lanes open on: now on the day being recorded, else the end of the day's latest
    // block or event, else the range's start.
    Date openingFocus() const;
    // Where a viewport of `viewportHeight` first scrolls to: `focus` in view near the bottom,
    // with at least one hour label in view wherever the viewport can hold both.
    double initialScroll(Date focus, double viewportHeight) const;

    double y(Date date) const;
    // The time at a height of the lanes: the inverse of y.
    Date dateAt(double y) const;
    // The topmost item under a point: blocks above gaps; events in their lane.
    const PlacedBlock* blockAt(QPointF point) const;
    const PlacedGap* gapAt(QPointF point) const;
    const PlacedEvent* eventAt(QPointF point) const;
    // Whether a point lies in a lane (where a click on nothing clears the selection).
    bool inLane(QPointF point) const;
};

}  // namespace kelto
