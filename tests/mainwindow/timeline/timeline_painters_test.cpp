/*
 * Checks the timeline's static layout functions and painters: how label parts switch on by block
 * height, tooltip and link text, tint parsing, hour ticks and grid line positions by zoom, and
 * pixel-level painting of the grid and hatching. Each test calls the functions directly with fixed
 * inputs on one fixed New York day, so results depend only on the arguments. The two painting
 * tests share a `Sheet`: a white image and a black secondary colour, so that any drawn pixel can
 * be detected by comparing it with white.
 */
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mainwindow/timeline/calendar_event_block_view.h"
#include "mainwindow/timeline/hatched_rectangle.h"
#include "mainwindow/timeline/hour_axis.h"
#include "mainwindow/timeline/hour_grid.h"
#include "mainwindow/timeline/timeline_canvas.h"
#include "mainwindow/timeline/timeline_canvas_layout.h"
#include "mainwindow/timeline/timeline_block_view.h"
#include "mainwindow/timeline/timeline_fixture.h"

namespace kelto {
namespace {

using testing::DayClock;
using testing::event;
using testing::segment;

// Times from `day.at(hour, minute, second)` fall on this one day. The en_US locale is what gives
// the tooltips their 12-hour times with a narrow no-break space before AM or PM.
const DayClock day{Calendar("America/New_York", "en_US"), 2024, 5, 14};

// Label parts switch at block heights of 16 and 34 points. Below 16 nothing shows. From 16 the
// second part shows only with context. From 34 the third part takes its place and the last number
// goes from 1 to 4.
TEST(TimelineBlockView, LabelThresholds) {
    using Layout = TimelineBlockView::LabelLayout;
    struct Case {
        double height;
        bool context;
        Layout expected;
    } cases[] = {
        {15.9, true, {false, false, false, 1}},
        {16, true, {true, true, false, 1}},
        {16, false, {true, false, false, 1}},
        {33.9, true, {true, true, false, 1}},
        {34, true, {true, false, true, 4}},
        {34, false, {true, false, false, 4}},
        {500, true, {true, false, true, 4}},
    };
    for (const auto& c : cases) {
        // Streaming the height names the failing case in the test output.
        EXPECT_EQ(TimelineBlockView::labelLayout(c.height, c.context), c.expected) << c.height;
    }
}

TEST(TimelineBlockView, TooltipNamesAppContextTimesAndRecordedTime) {
    auto inbox = segment("a", "Mail", day.at(9), day.at(10));
    inbox.contextType = ContextType::title;
    inbox.contextValue = "Inbox";
    // This piece is contiguous with `inbox` and has no context of its own. The block therefore
    // runs from 9:00 to 10:15 (3600 + 900 s = 1h 15m) and shows only the one context, "Inbox".
    auto hole = segment("b", "Mail", day.at(10, 0), day.at(10, 15));
    TimelineBlock block({inbox, hole});
    EXPECT_EQ(TimelineBlockView::tooltip(block, day.calendar).toStdString(),
              "\u2068Mail\u2069, \u2068Inbox\u2069, 9:00\u202FAM\u201310:15\u202FAM (1h 15m)");

    // Without context, and the label of a web address is its domain.
    TimelineBlock plain(segment("c", "Term", day.at(14), day.at(14, 0, 40)));
    // Both ends print as 2:00 PM because times are shown to the minute, while the duration still
    // shows the 40 seconds.
    EXPECT_EQ(TimelineBlockView::tooltip(plain, day.calendar).toStdString(),
              "\u2068Term\u2069, 2:00\u202FPM\u20132:00\u202FPM (40s)");

    // Outside text is isolated and capped: an override or a flood never reaches our times.
    auto spoof = segment("e", "Files", day.at(9), day.at(9, 30));
    spoof.contextType = ContextType::title;
    // A right-to-left override inside the title, followed by 100 000 characters, probes both
    // isolation and truncation.
    spoof.contextValue = "Q3 \u202Egpj.exe report" + std::string(100'000, 'x');
    const QString tip = TimelineBlockView::tooltip(TimelineBlock(spoof), day.calendar);
    // The title is cut so that the tooltip stays under 1000 characters.
    EXPECT_LT(tip.size(), 1000);
    EXPECT_TRUE(tip.startsWith(QString::fromUtf8("\u2068Files\u2069, \u2068Q3 \u202Egpj.exe")));
    // The closing isolate U+2069 still comes before the times after truncation, so the override
    // cannot reorder them.
    EXPECT_TRUE(tip.endsWith(QString::fromUtf8("\u2069, 9:00\u202FAM\u20139:30\u202FAM (30m)")))
        << tip.right(60).toStdString();
    auto web = segment("d", "Web", day.at(9), day.at(9, 5));
    web.contextType = ContextType::url;
    web.contextValue = "https://example.com/<b>x</b>";
    web.contextDomain = "example.com";
    // The label is the domain field, never the raw URL with its markup.
    EXPECT_EQ(TimelineBlockView::contextLabel(TimelineBlock(web)), "example.com");
}

// Thresholds here are 16, 34, 40 and 50 points. The second field becomes 2 at 40, and the fourth
// turns on at 50, but only when the second argument is true.
TEST(CalendarEventBlockView, LabelThresholdsAndPlace) {
    using Layout = CalendarEventBlockView::LabelLayout;
    struct Case {
        double height;
        Layout expected;
    } cases[] = {
        {15.9, {false, 1, false, false, 1}}, {16, {true, 1, false, false, 1}},
        {34, {true, 1, true, false, 3}},     {39.9, {true, 1, true, false, 3}},
        {40, {true, 2, true, false, 3}},     {49.9, {true, 2, true, false, 3}},
        {50, {true, 2, true, true, 3}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CalendarEventBlockView::labelLayout(c.height, true), c.expected) << c.height;
    }
    EXPECT_FALSE(CalendarEventBlockView::labelLayout(50, false).showsPlace);

    auto standup = event("s", day.at(9), day.at(9, 15));
    standup.title = "Standup";
    EXPECT_EQ(CalendarEventBlockView::place(standup), std::nullopt);
    standup.url = "https://meet.example.org/abc";
    EXPECT_EQ(CalendarEventBlockView::place(standup), "meet.example.org");
    EXPECT_EQ(CalendarEventBlockView::tooltip(standup, day.calendar).toStdString(),
              "\u2068Standup\u2069, 9:00\u202FAM\u20139:15\u202FAM");
    standup.location = "Room 2";
    EXPECT_EQ(CalendarEventBlockView::place(standup), "Room 2");
    EXPECT_EQ(CalendarEventBlockView::tooltip(standup, day.calendar).toStdString(),
              "\u2068Standup\u2069, 9:00\u202FAM\u20139:15\u202FAM, \u2068Room 2\u2069");
}

// Only lowercase `http` and `https` schemes open. An upper-case scheme, other schemes, an empty
// string and a missing URL all give nothing.
TEST(CalendarEventBlockView, OpensOnlyWebLinks) {
    struct Case {
        std::optional<std::string> url;
        bool opens;
    } cases[] = {
        {std::nullopt, false},
        {"https://meet.example.org/abc", true},
        {"http://example.org", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"HTTPS://example.org", false},
        {"ftp://example.org/x", false},
        {"", false},
    };
    for (const auto& c : cases) {
        auto e = event("e", day.at(9), day.at(10));
        e.url = c.url;
        EXPECT_EQ(CalendarEventBlockView::openableLink(e).has_value(), c.opens) << c.url.value_or("none");
    }
    TimelineStyle style;
    style.gray = Qt::gray;
    // A missing colour and an unparseable string both fall back to `style.gray`. A hex string is
    // parsed as RGB.
    EXPECT_EQ(CalendarEventBlockView::tint(std::nullopt, style), QColor(Qt::gray));
    EXPECT_EQ(CalendarEventBlockView::tint("zzzzzz", style), QColor(Qt::gray));
    EXPECT_EQ(CalendarEventBlockView::tint("#FF8000", style), QColor(255, 128, 0));
}

TEST(HourAxisAndGrid, OneLabelPerHourAndHalfHoursFrom100Points) {
    const DateInterval tenHours{day.at(8), day.at(18)};
    auto hours = HourAxis::hours(tenHours);
    // One label per whole hour, with both ends included: 8:00 through 18:00 gives 11. A half-hour
    // range gives only its start.
    ASSERT_EQ(hours.size(), 11u);
    EXPECT_EQ(hours.back(), day.at(18));
    EXPECT_EQ(HourAxis::hours({day.at(8), day.at(8, 30)}).size(), 1u);

    struct Case {
        double hourHeight;
        std::size_t hourLines, halfLines;
    } cases[] = {{40, 11, 0}, {99.9, 11, 0}, {100, 11, 10}, {1440, 11, 10}};
    for (const auto& c : cases) {
        auto lines = HourGrid::lines(tenHours, c.hourHeight);
        EXPECT_EQ(lines.hours.size(), c.hourLines) << c.hourHeight;
        EXPECT_EQ(lines.halfHours.size(), c.halfLines) << c.hourHeight;
        if (!lines.halfHours.empty()) {
            // The last half-hour line is 17:30, which is 9.5 hours below the top.
            EXPECT_EQ(lines.halfHours.back(), 9.5 * c.hourHeight);
        }
    }
    // A range with a partial last hour draws lines for whole hours only.
    EXPECT_EQ(HourGrid::lines({day.at(8), day.at(10, 30)}, 180).hours,
              (std::vector<double>{0, 180, 360}));
}

TEST(HourAxis, TheLabelStepGrowsFinerWithTheZoom) {
    struct Case {
        double hourHeight;
        int minutes;
    } cases[] = {{40, 60},   {79.9, 60}, {80, 30},    {159.9, 30}, {160, 15},
                 {180, 15},  {240, 10},  {479.9, 10}, {480, 5},    {1199.9, 5},
                 {1200, 2},  {1440, 2}};
    // The step halves or narrows at 80, 160, 240, 480 and 1200 points per hour: 60, 30, 15, 10, 5,
    // then 2 minutes. Values just under each threshold pin the boundary.
    for (const auto& c : cases) EXPECT_EQ(HourAxis::labelStep(c.hourHeight), c.minutes) << c.hourHeight;
    // A second argument of 20 lets the step reach 1 minute at full zoom. One of 500 at the lowest
    // zoom still stops at 60, the coarsest step.
    EXPECT_EQ(HourAxis::labelStep(1440, 20), 1);
    EXPECT_EQ(HourAxis::labelStep(40, 500), 60) << "whole hours at the least";

    const auto ticks = HourAxis::ticks({day.at(8), day.at(9)}, 15);
    // Ticks fall on multiples of the step and include both ends of the range.
    EXPECT_EQ(ticks, (std::vector<Date>{day.at(8), day.at(8, 15), day.at(8, 30), day.at(8, 45),
                                        day.at(9)}));
    EXPECT_EQ(HourAxis::ticks({day.at(8), day.at(18)}, 60), HourAxis::hours({day.at(8), day.at(18)}));
}

// Wherever the lanes are scrolled, at any zoom, a viewport as low as the canvas allows shows at
// least two labelled times whole (a label reaches 8 points either side of its line).
TEST(HourAxis, TwoTimesAreInViewAtEveryZoomAndScrollPosition) {
    constexpr double kReach = 8;
    std::vector<double> zooms;
    // Every whole zoom from 40 to 1440, plus values just under each step threshold, where labels
    // are sparsest.
    for (double h = 40; h <= 1440; h += 1) zooms.push_back(h);
    for (double h : {79.99, 159.99, 239.99, 479.99, 1199.99}) zooms.push_back(h);
    for (double viewport : {TimelineCanvas::kMinimumViewportHeight, 300.0}) {
        for (double hours : {1.0, 2.5}) {
            for (double h : zooms) {
                const int step = HourAxis::labelStep(h);
                std::vector<double> lines;
                for (Date t : HourAxis::ticks({day.at(8), day.at(8) + hours * 3600}, step)) {
                    // The same mapping the canvas uses: the top margin plus elapsed hours times
                    // the hour height.
                    lines.push_back(TimelineCanvasLayout::kVerticalMargin +
                                    secondsBetween(day.at(8), t) / 3600 * h);
                }
                // Content is never shorter than the viewport, so the scroll loop runs at least
                // once, at top 0.
                const double content =
                    std::max(TimelineCanvasLayout::contentHeightOf({day.at(8), day.at(8) + hours * 3600}, h),
                             viewport);
                for (double top = 0; top <= content - viewport; top += 1) {
                    // The first line at least 8 points below the viewport top and the last one at
                    // least 8 above its bottom. Their distance counts the wholly visible labels.
                    const auto from = std::lower_bound(lines.begin(), lines.end(), top + kReach);
                    const auto to = std::upper_bound(lines.begin(), lines.end(), top + viewport - kReach);
                    ASSERT_GE(to - from, 2) << h << " points per hour, " << hours << " hours, viewport "
                                            << viewport << ", scrolled to " << top;
                }
            }
        }
    }
}

// A white 200 × 400 sheet and a style whose secondary colour is black, so every line shows.
struct Sheet {
    // ARGB32 keeps exact colours, so `pixelColor` can be compared with white.
    QImage image{200, 400, QImage::Format_ARGB32};
    TimelineStyle style;
    Sheet() {
        image.fill(Qt::white);
        style.secondary = Qt::black;
    }
    // Any non-white pixel counts, including antialiased grey.
    bool inked(int x, int y) const { return image.pixelColor(x, y) != QColor(Qt::white); }
};

// Hour lines solid, half-hour lines 3 points on and 3 off, and only where the paint exposes.
TEST(HourGrid, PaintsSolidAndDashedLinesInTheExposedPart) {
    Sheet sheet;
    QPainter painter(&sheet.image);
    // With a top of 12 and 180 points per hour, the lines sit at rows 12 (08:00), 102 (08:30), 192
    // (09:00) and 282 (09:30). The exposed rows 0 to 150 contain only the first two.
    const QRectF area(10, 12, 180, 360);  // 08:00 to 10:00 at 180 points per hour
    HourGrid::paint(painter, area, {day.at(8), day.at(10)}, 180, sheet.style, QRectF(0, 0, 200, 150));
    painter.end();
    auto inked = [&](int y) {
        std::string row;
        for (int x = 0; x < 200; ++x) row += sheet.inked(x, y) ? '#' : '.';
        return row;
    };
    // The solid hour line covers exactly the area's 180 columns, from x = 10 to x = 189.
    EXPECT_EQ(inked(12), std::string(10, '.') + std::string(180, '#') + std::string(10, '.'));
    std::string dashes;
    // Thirty repeats of 6 pixels fill the 180 columns.
    for (int i = 0; i < 30; ++i) dashes += "###...";
    EXPECT_EQ(inked(102), std::string(10, '.') + dashes + std::string(10, '.'));
    EXPECT_EQ(inked(192), std::string(200, '.')) << "the 09:00 line is not exposed";
    // The 09:30 half-hour line also lies below the exposed rows.
    EXPECT_EQ(inked(282), std::string(200, '.'));
}

TEST(HatchedRectangle, HatchesOnlyTheVisiblePartWithRisingLines) {
    Sheet sheet;
    QPainter painter(&sheet.image);
    // A gap of 24 hours at 1 440 points per hour, of which 400 points are on screen.
    const QRectF gap(0, -10000, 200, 34560);
    // Exposed far below the image: nothing lands on it.
    HatchedRectangle::paint(painter, gap, QRectF(0, 30000, 200, 400), sheet.style);
    EXPECT_FALSE(sheet.inked(100, 200));
    // Exposed over the top half only.
    HatchedRectangle::paint(painter, gap, QRectF(0, 0, 200, 200), sheet.style);
    painter.end();
    for (int y : {5, 100, 195}) {
        int longestBlank = 0, blank = 0;
        for (int x = 0; x < 200; ++x) {
            const bool ink = sheet.inked(x, y);
            blank = ink ? 0 : blank + 1;
            longestBlank = std::max(longestBlank, blank);
            // Lines run from bottom left to top right through x + y = 0 (mod 8) of the gap;
            // a pixel's centre lies half a point in from its corner.
            const int offset = (x + y + 1 + 10000) % 8;
            if (ink) {
                EXPECT_TRUE(offset <= 1 || offset == 7) << x << "," << y;
            }
        }
        // Every 8-point stretch of a row has ink.
        EXPECT_LT(longestBlank, 9) << y;
    }
    // Row 300 lies below the exposed rows 0 to 200.
    for (int x = 0; x < 200; ++x) {
        ASSERT_FALSE(sheet.inked(x, 300)) << "outside the exposed part";
    }
}

}  // namespace
}  // namespace kelto
