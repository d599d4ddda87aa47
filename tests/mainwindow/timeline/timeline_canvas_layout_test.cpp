/*
 * Tests TimelineCanvasLayout::make, which turns a day's segments and events, a zoom in points per
 * hour, a width, the current time and a calendar into rects. Those rects cover blocks, gaps,
 * lanes, calendar events, the now marker and opening scroll positions. The expected numbers follow
 * from fixed geometry: a 56-point hour axis on the left, a 16-point right margin, a 12-point inset
 * above and below, and one point left free under each block. A calendar lane of up to 160 points
 * also sits behind an 8-point space. The shown range covers whole hours around the activity,
 * reaches past now on the current day, and stays within the day.
 */
#include <gtest/gtest.h>

#include "mainwindow/timeline/timeline_canvas_layout.h"
#include "mainwindow/timeline/timeline_fixture.h"

namespace kelto {
namespace {

using testing::DayClock;
using testing::event;
using testing::segment;

// A fixed day. day.at(h, m, s) gives a time relative to its midnight, and hours below 0 or above
// 24 reach into the neighbouring days.
const DayClock day{Calendar("Europe/Berlin"), 2024, 5, 14};
// Ten days later, so the fixed day counts as past: it has no now marker and opens on its latest
// activity.
const Date past = day.at(24 * 10);

// Builds an input for the fixed day. The default of 180 points per hour is also the height that
// clampedHourHeight falls back to.
TimelineCanvasInput input(std::vector<TimelineSegment> segments, double hourHeight = 180) {
    TimelineCanvasInput in;
    in.segments = std::move(segments);
    in.day = day.interval();
    in.hourHeight = hourHeight;
    return in;
}

TEST(TimelineCanvasLayout, VerticalScaleAndMinimumSizes) {
    // The minimum duration in seconds is whatever spans 14 points at the given zoom: 14 × 3600 /
    // 180 = 280, 14 × 3600 / 40 = 1260, and 14 × 3600 / 1440 = 35.
    EXPECT_EQ(TimelineCanvasLayout::minimumDurationFor(180), 280);
    EXPECT_EQ(TimelineCanvasLayout::minimumDurationFor(40), 1260);
    EXPECT_EQ(TimelineCanvasLayout::minimumDurationFor(1440), 35);
    struct Case {
        double stored, used;
    } heights[] = {{0, 40}, {1e9, 1440}, {std::nan(""), 180}, {-5, 40}, {300, 300}};
    for (const auto& c : heights) EXPECT_EQ(TimelineCanvasLayout::clampedHourHeight(c.stored), c.used);

    // One hour at 180 points is 179 points tall at the y of its start.
    auto hour = TimelineCanvasLayout::make(input({segment("a", "Mail", day.at(9), day.at(10))}),
                                           800, past, day.calendar);
    ASSERT_EQ(hour.blocks.size(), 1u);
    EXPECT_EQ(hour.range, (DateInterval{day.at(9), day.at(10)}));
    // x starts right of the 56-point axis, and the width is 800 − 56 − 16 = 728. y is the 12-point
    // inset, and the height is 180 − 1.
    EXPECT_EQ(hour.blocks[0].rect, QRectF(56, 12, 800 - 56 - 16, 179));
    // One hour of 180 points, plus 12 above and 12 below.
    EXPECT_EQ(hour.contentHeight, 180 + 24);
    EXPECT_FALSE(hour.nowY);

    // Twenty seconds at 40 points per hour: the 2-point floor.
    auto tiny = TimelineCanvasLayout::make(
        input({segment("a", "Mail", day.at(9), day.at(9, 0, 20))}, 40), 800, past, day.calendar);
    // Twenty seconds at 40 points per hour is about 0.22 points, which is raised to the 2-point
    // floor.
    EXPECT_EQ(tiny.blocks[0].rect.height(), 2);
}

TEST(TimelineCanvasLayout, GapsOnlyInTheChronologicalLane) {
    auto in = input({segment("a", "Mail", day.at(9), day.at(9, 30)),
                     segment("b", "Web", day.at(10), day.at(10, 30))});
    auto chronological = TimelineCanvasLayout::make(in, 800, past, day.calendar);
    ASSERT_EQ(chronological.gaps.size(), 1u);
    // The gap runs from 9:30 to 10:00: y = 12 + 0.5 × 180 = 102, the height is 90, and it spans
    // the whole 728-point lane.
    EXPECT_EQ(chronological.gaps[0].rect, QRectF(56, 12 + 90, 728, 90));
    in.grouping = TimelineGrouping::byApp;
    auto byApp = TimelineCanvasLayout::make(in, 800, past, day.calendar);
    EXPECT_TRUE(byApp.gaps.empty());
    ASSERT_EQ(byApp.lanes.size(), 2u);
    // Per-app lanes are 6 points apart, and each block sits in its app's lane.
    EXPECT_EQ(byApp.lanes[1].left() - byApp.lanes[0].right(), 6);
    EXPECT_EQ(byApp.blocks[1].rect.left(), byApp.lanes[1].left());
}

TEST(TimelineCanvasLayout, CalendarLaneSplitsOverlappingEvents) {
    auto in = input({segment("a", "Mail", day.at(9), day.at(12))});
    in.showsCalendar = true;
    in.events = {event("x", day.at(10), day.at(11)), event("y", day.at(10, 30), day.at(11)),
                 event("all", day.at(0), day.at(24), true)};
    auto layout = TimelineCanvasLayout::make(in, 800, past, day.calendar);
    EXPECT_EQ(layout.range, (DateInterval{day.at(9), day.at(12)}));
    ASSERT_TRUE(layout.calendarLane);
    // The activity lanes end at 800 − 16 margin − 160 calendar lane − 8 space = 616.
    EXPECT_EQ(layout.lanesArea.right(), 800 - 16 - 160 - 8);
    const double laneLeft = layout.calendarLane->left();
    // The all-day event is not laid out in the lane, so only x and y remain.
    ASSERT_EQ(layout.events.size(), 2u);
    // x and y overlap from 10:30, so they split the 160-point lane into two 80-point columns, each
    // 78 wide. Their heights are one hour and half an hour minus one point.
    EXPECT_EQ(layout.events[0].rect, QRectF(laneLeft, layout.y(day.at(10)), 78, 179));
    EXPECT_EQ(layout.events[1].rect, QRectF(laneLeft + 80, layout.y(day.at(10, 30)), 78, 89));

    in.showsCalendar = false;
    auto hidden = TimelineCanvasLayout::make(in, 800, past, day.calendar);
    EXPECT_TRUE(hidden.events.empty());
    EXPECT_FALSE(hidden.calendarLane);
    EXPECT_EQ(hidden.lanesArea.right(), 800 - 16);
}

TEST(TimelineCanvasLayout, EventsAreClippedToTheRange) {
    // From the evening before: drawn from the top of the lane.
    auto in = input({segment("a", "Mail", day.at(0, 10), day.at(1))});
    in.showsCalendar = true;
    // "night" runs from 23:30 the evening before to 00:30. "ended" stops exactly at midnight, so
    // it only touches the range and is dropped.
    in.events = {event("night", day.at(-1, 30), day.at(0, 30)),
                 event("ended", day.at(-2), day.at(0))};
    auto morning = TimelineCanvasLayout::make(in, 800, past, day.calendar);
    EXPECT_EQ(morning.range, (DateInterval{day.at(0), day.at(1)}));
    ASSERT_EQ(morning.events.size(), 1u);
    // The clipped event starts at the 12-point inset. Its remaining half hour is 90 points, less
    // one.
    EXPECT_EQ(morning.events[0].rect.top(), 12);
    EXPECT_EQ(morning.events[0].rect.height(), 89);

    // Starting exactly when the range ends: not drawn.
    in.segments = {segment("a", "Mail", day.at(23, 10), day.at(23, 50))};
    // It starts at 24:00, exactly the range end.
    in.events = {event("tomorrow", day.at(24), day.at(25))};
    auto evening = TimelineCanvasLayout::make(in, 800, past, day.calendar);
    EXPECT_EQ(evening.range.end, day.interval().end);
    EXPECT_TRUE(evening.events.empty());
}

TEST(TimelineCanvasLayout, NowMarkerAndHitTesting) {
    auto in = input({segment("a", "Mail", day.at(9), day.at(10)),
                     segment("b", "Mail", day.at(10, 30), day.at(11))});
    in.selectedSegmentIDs = {"b"};
    // Now is 11:15 during the day itself, so the marker is drawn and the range grows to cover it.
    auto layout = TimelineCanvasLayout::make(in, 800, day.at(11, 15), day.calendar);
    ASSERT_TRUE(layout.nowY);
    EXPECT_EQ(*layout.nowY, layout.y(day.at(11, 15)));
    // The last segment ends at 11:00, yet the range runs to 12:00, the hour after now.
    EXPECT_EQ(layout.range.end, day.at(12));
    EXPECT_FALSE(layout.blocks[0].selected);
    EXPECT_TRUE(layout.blocks[1].selected);
    EXPECT_EQ(layout.blockAt({300, layout.y(day.at(9, 30))})->block.id(), "a");
    // 10:15 lies between the blocks: there is no block there, but gapAt finds the hatched gap.
    EXPECT_EQ(layout.blockAt({300, layout.y(day.at(10, 15))}), nullptr);
    EXPECT_NE(layout.gapAt({300, layout.y(day.at(10, 15))}), nullptr);
    EXPECT_TRUE(layout.inLane({300, layout.y(day.at(11, 45))}));
    // x = 20 falls inside the 56-point hour axis.
    EXPECT_FALSE(layout.inLane({20, layout.y(day.at(9, 30))}));  // the hour axis
}


TEST(TimelineCanvasLayout, OpensWithItsFocusAndAnHourLabelInViewAtEveryZoom) {
    // A day recorded from 08:10; the viewport is that of a 1920x1080 window.
    const double viewport = 860;
    struct Case {
        const char* name;
        Date now;
        std::optional<Date> focus;  // none: now
    } cases[] = {
        {"today, just after the hour", day.at(13, 1), std::nullopt},
        {"today, half past", day.at(13, 30), std::nullopt},
        {"today, just before the hour", day.at(13, 59), std::nullopt},
        {"an earlier day ends at its latest activity", past, day.at(12, 40)},
    };
    for (double zoom : {40.0, 180.0, 600.0, 1440.0}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << " at " << zoom << " points per hour");
            auto layout = TimelineCanvasLayout::make(
                input({segment("a", "Mail", day.at(8, 10), day.at(12, 40))}, zoom), 800, c.now,
                day.calendar);
            const Date focus = layout.openingFocus();
            // Today opens on now, and a past day opens on the end of its latest activity, 12:40.
            EXPECT_NEAR(secondsBetween(c.focus.value_or(c.now), focus), 0, 0.01);
            const double top = layout.initialScroll(focus, viewport);
            EXPECT_GE(top, 0);
            // The scroll offset never runs past the content, and it is 0 when the content fits.
            EXPECT_LE(top, std::max(0.0, layout.contentHeight - viewport));
            const double focusY = layout.y(focus);
            EXPECT_GT(focusY, top);
            EXPECT_LT(focusY, top + viewport);
            bool labelShown = false;
            // Checks each whole hour of the range. A label counts as shown when the 6 points above
            // and below its y both fit in the viewport.
            for (Date hour = layout.range.start; hour <= layout.range.end; hour = hour + 3600) {
                labelShown |= layout.y(hour) - 6 >= top && layout.y(hour) + 6 <= top + viewport;
            }
            EXPECT_TRUE(labelShown);
            // Where there is room, the focus sits in the lower part, the past above it.
            if (layout.contentHeight > viewport && zoom <= 180) {
                // Only at zooms of 180 or less, and only when scrolling is needed, must the focus
                // sit below the middle of the view.
                EXPECT_GT(focusY - top, viewport / 2);
            }
        }
    }
}

TEST(TimelineCanvasLayout, ALowViewportKeepsTheFocusInView) {
    // 200 points cannot hold half past and a label 720 points away: half past stays in view.
    auto layout = TimelineCanvasLayout::make(
        input({segment("a", "Mail", day.at(8), day.at(9))}, 1440), 800, day.at(13, 30),
        day.calendar);
    const double top = layout.initialScroll(layout.openingFocus(), 200);
    EXPECT_GT(layout.y(day.at(13, 30)), top);
    EXPECT_LT(layout.y(day.at(13, 30)), top + 200);
}

TEST(TimelineCanvasLayout, TheCalendarLaneGivesWayToTheActivityLanes) {
    // A 0 calendar means the lane is dropped. At 330 the lane shrinks to 130 so that 330 − 56 − 8
    // − 130 − 16 = 120 stays for activity. At 260 it is 60, still leaving 120. At 259 the lane is
    // gone, and at 60 nothing is left.
    struct Case {
        double width;
        double calendar;  // 0: no calendar lane
        double activity;
    } cases[] = {
        {800, 160, 800 - 56 - 8 - 160 - 16},
        {400, 160, 400 - 56 - 8 - 160 - 16},
        {330, 130, 120},
        {260, 60, 120},
        {259, 0, 259 - 56 - 16},
        {150, 0, 150 - 56 - 16},
        {60, 0, 0},
    };
    // Both groupings must give the same split, since the calendar width depends only on the total
    // width.
    for (const auto grouping : {TimelineGrouping::chronological, TimelineGrouping::byApp}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.width << " points wide");
            auto in = input({segment("a", "Mail", day.at(9), day.at(10)),
                             segment("b", "Web", day.at(10), day.at(11))});
            in.grouping = grouping;
            in.showsCalendar = true;
            in.events = {event("x", day.at(9), day.at(10))};
            auto layout = TimelineCanvasLayout::make(in, c.width, past, day.calendar);
            // calendarWidthFor is a pure function of the width, matching the lane that make
            // produces.
            EXPECT_EQ(TimelineCanvasLayout::calendarWidthFor(c.width), c.calendar);
            EXPECT_DOUBLE_EQ(layout.lanesArea.width(), c.activity);
            if (c.calendar > 0) {
                ASSERT_TRUE(layout.calendarLane);
                EXPECT_EQ(layout.calendarLane->width(), c.calendar);
                // The calendar lane always sits against the 16-point right margin.
                EXPECT_EQ(layout.calendarLane->right() + 16, c.width);
                EXPECT_EQ(layout.events.size(), 1u);
            } else {
                EXPECT_FALSE(layout.calendarLane);
                EXPECT_TRUE(layout.events.empty());
            }
            // Even when the width cannot hold the axis and margin, the lanes never reach past the
            // widget.
            EXPECT_LE(layout.lanesArea.right(), c.width);
        }
    }
}

}  // namespace
}  // namespace kelto
