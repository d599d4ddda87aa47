/*
 * Tests the timeline's layout functions on one Berlin day. They cover merging segments into
 * blocks, pooling apps into a limited number of lanes, placing overlapping calendar events side by
 * side, stepping the selection between blocks, finding gaps and choosing the visible hour range.
 * Each test builds segments and events with the fixture helpers at clock times of 2024-05-14 and
 * compares results case by case. Several cases give input out of order or with equal starts,
 * because the results depend on sort order as well as on durations.
 */
#include <array>

#include <gtest/gtest.h>

#include "mainwindow/timeline/timeline_fixture.h"
#include "mainwindow/timeline/timeline_layout.h"

namespace kelto {
namespace {

using testing::DayClock;
using testing::event;
using testing::ids;
using testing::segment;
using Groups = std::vector<std::vector<std::string>>;

const DayClock berlin{Calendar("Europe/Berlin"), 2024, 5, 14};
// t(h, m, s) is the Berlin clock time on that day, and hours outside 0-23 reach into neighbouring
// days.
Date t(int h, int m = 0, int s = 0) { return berlin.at(h, m, s); }
const std::optional<std::string> noProject;

TEST(TimelineBlocks, MergeOnlyShortPiecesOfTheSameAppAndProject) {
    // A segment joins the previous block only with the same app and project, when it overlaps or
    // follows closely: a 5-second hole joins, a 61-second one does not. Either the block or the
    // segment must also still be under the minimum. With 60 s, a 40 s piece takes the next 60 s
    // one, making 100 s. The following 60 s piece then starts a new block, which the 10 s piece
    // joins.
    struct Case {
        const char* what;
        std::vector<TimelineSegment> segments;
        double minimum;
        Groups expected;
    } cases[] = {
        {"nothing", {}, 60, {}},
        {"two long pieces stay apart",
         {segment("a", "Mail", t(9), t(9, 20)), segment("b", "Mail", t(9, 20, 5), t(9, 40, 5))},
         60, {{"a"}, {"b"}}},
        {"a short piece after a long one joins it",
         {segment("a", "Mail", t(9), t(9, 20)), segment("b", "Mail", t(9, 20, 5), t(9, 20, 8))},
         60, {{"a", "b"}}},
        {"too far after",
         {segment("a", "Mail", t(9), t(9, 20)), segment("b", "Mail", t(9, 21, 1), t(9, 21, 3))},
         60, {{"a"}, {"b"}}},
        {"overlap joins",
         {segment("a", "Mail", t(9), t(9, 20)), segment("b", "Mail", t(9, 10), t(9, 10, 30))},
         60, {{"a", "b"}}},
        {"another project never joins",
         {segment("a", "Mail", t(9), t(9, 20), "p1"), segment("b", "Mail", t(9, 10), t(9, 10, 30), "p2")},
         60, {{"a"}, {"b"}}},
        {"no project never equals a project",
         {segment("a", "Mail", t(9), t(9, 0, 10)), segment("b", "Mail", t(9, 0, 10), t(9, 0, 20), "p1")},
         60, {{"a"}, {"b"}}},
        {"another app never joins",
         {segment("a", "Mail", t(9), t(9, 0, 10)), segment("b", "Web", t(9, 0, 10), t(9, 0, 20))},
         60, {{"a"}, {"b"}}},
        {"short pieces grow a block until it reaches the minimum, then only shorter ones join",
         {segment("a", "Mail", t(9), t(9, 0, 40)), segment("b", "Mail", t(9, 0, 40), t(9, 1, 40)),
          segment("c", "Mail", t(9, 1, 40), t(9, 2, 40)), segment("d", "Mail", t(9, 2, 40), t(9, 2, 50))},
         60, {{"a", "b"}, {"c", "d"}}},
        {"unsorted input, equal starts keep their order",
         {segment("c", "Web", t(10), t(10, 30)), segment("a", "Mail", t(9), t(9, 30)),
          segment("b2", "Mail", t(9, 30), t(9, 30, 5)), segment("b1", "Mail", t(9, 30), t(9, 30, 3))},
         60, {{"a", "b2", "b1"}, {"c"}}},
        {"zero and negative lengths are short pieces",
         {segment("a", "Mail", t(9), t(9, 30)), segment("z", "Mail", t(9, 30), t(9, 30)),
          segment("n", "Mail", t(9, 30, 10), t(9, 29))},
         60, {{"a", "z", "n"}}},
        {"duplicate ids are kept as given",
         {segment("a", "Mail", t(9), t(9, 0, 10)), segment("a", "Mail", t(9, 0, 10), t(9, 0, 20))},
         60, {{"a", "a"}}},
    };
    for (const auto& c : cases) {
        // ids flattens each block to its segment ids, so whole groupings compare at once.
        EXPECT_EQ(ids(TimelineLayout::blocks(c.segments, c.minimum)), c.expected) << c.what;
    }
}

TEST(TimelineBlocks, DerivedValuesComeFromTheSegments) {
    // 9:00-9:20, an overlapping 9:10-9:25 and a later short piece after a hole.
    TimelineBlock block({segment("a", "Mail", t(9), t(9, 20)),
                         segment("b", "Mail", t(9, 10), t(9, 25)),
                         segment("c", "Mail", t(9, 40), t(9, 40, 30)),
                         segment("d", "Mail", t(9, 5), t(9, 20))});
    // The id comes from the first segment. Start and end are the earliest start and latest end in
    // any position, and duration is their difference: 9:00 to 9:40:30 gives 2430 s.
    EXPECT_EQ(block.id(), "a");
    EXPECT_EQ(block.start(), t(9));
    EXPECT_EQ(block.end(), t(9, 40, 30));
    EXPECT_EQ(block.duration(), 40 * 60 + 30);
    // Recorded time sums the segment lengths without removing overlap: 50 minutes and 30 s, though
    // only 25 minutes and 30 s of clock time are covered.
    EXPECT_EQ(block.recordedDuration(), (20 + 15 + 15) * 60 + 30);
    // The 20-minute "a" is the longest.
    EXPECT_EQ(block.mainSegment().id, "a");
    EXPECT_TRUE(block.contains("c"));
    EXPECT_FALSE(block.contains("x"));
    EXPECT_THROW(TimelineBlock(std::vector<TimelineSegment>{}), std::invalid_argument);

    TimelineBlock tie({segment("a", "Mail", t(9), t(9, 10)), segment("b", "Mail", t(9, 10), t(9, 30)),
                       segment("c", "Mail", t(9, 30), t(9, 50))});
    // b and c both last 20 minutes, and the tie goes to b, the earlier in input order.
    EXPECT_EQ(tie.mainSegment().id, "b");
}

TEST(TimelineColumns, SmallestAppsShareTheLastLane) {
    // Mail 3 h, Web 2 h, Term 1 h, Chat 30 min, Music 10 min, each in two pieces except Music.
    const std::vector<TimelineSegment> segments = {
        segment("m1", "Mail", t(8), t(9, 30)),     segment("w1", "Web", t(9, 30), t(10, 30)),
        segment("t1", "Term", t(10, 30), t(11)),   segment("c1", "Chat", t(11), t(11, 15)),
        segment("u1", "Music", t(11, 15), t(11, 25)), segment("m2", "Mail", t(12), t(13, 30)),
        segment("w2", "Web", t(13, 30), t(14, 30)), segment("t2", "Term", t(14, 30), t(15)),
        segment("c2", "Chat", t(11, 15), t(11, 30)),
    };
    // Lanes are ordered by app total, largest first. With a limit below the app count, the top
    // limit - 1 apps keep lanes and the rest pool into "Other apps" ordered by start, while a
    // limit of 1 or 0 pools everything. A limit of the app count or more leaves one lane per app.
    struct Case {
        int limit;
        std::vector<std::string> titles;
        std::vector<std::string> lastLaneIDs;
        double lastLaneSeconds;
    } cases[] = {
        {5, {"Mail", "Web", "Term", "Chat", "Music"}, {"u1"}, 600},
        {9, {"Mail", "Web", "Term", "Chat", "Music"}, {"u1"}, 600},
        // The two smallest apps together, by start; equal starts in lane order (Chat before Music).
        {4, {"Mail", "Web", "Term", "Other apps"}, {"c1", "c2", "u1"}, 2400},
        {1, {"Other apps"}, {"m1", "w1", "t1", "c1", "c2", "u1", "m2", "w2", "t2"}, 6.0 * 3600 + 2400},
        {0, {"Other apps"}, {"m1", "w1", "t1", "c1", "c2", "u1", "m2", "w2", "t2"}, 6.0 * 3600 + 2400},
    };
    for (const auto& c : cases) {
        auto lanes = TimelineLayout::columns(segments, c.limit);
        std::vector<std::string> titles, lastIDs;
        for (const auto& lane : lanes) titles.push_back(lane.title);
        for (const auto& s : lanes.back().segments) lastIDs.push_back(s.id);
        EXPECT_EQ(titles, c.titles) << c.limit;
        EXPECT_EQ(lastIDs, c.lastLaneIDs) << c.limit;
        // The pooled lane's seconds are summed: 30 + 10 minutes gives 2400 for limit 4.
        EXPECT_EQ(lanes.back().seconds, c.lastLaneSeconds) << c.limit;
        const bool other = c.titles.back() == "Other apps";
        // An app's own lane carries its app id, while the pooled lane has none and an empty
        // identity.
        EXPECT_EQ(lanes.back().appID.has_value(), !other) << c.limit;
        if (other) {
            EXPECT_EQ(lanes.back().identity(), "");
        }
    }
    // A lane keeps its segments in input order.
    auto lanes = TimelineLayout::columns(segments, 6);
    EXPECT_EQ(lanes[0].appID, "app.Mail");
    EXPECT_EQ(lanes[0].segments.size(), 2u);
    EXPECT_EQ(lanes[0].seconds, 3 * 3600);
    // Chat's pieces stay in input order, c1 then c2, even though c2 was listed last of all.
    EXPECT_EQ(lanes[3].segments[1].id, "c2");
    EXPECT_TRUE(TimelineLayout::columns({}, 6).empty());
}

TEST(TimelineEventSlots, OverlappingEventsShareClusters) {
    struct Expected {
        std::string id;
        int column, count;
    };
    // Timed events go by start, then id, and each takes the lowest column whose event has ended by
    // its start. Events in one overlapping cluster share its column count. In the first case long
    // 9-11 takes column 0 and mid 9:30-10 column 1, and next reuses column 1 from 10. Late starts
    // as long ends, opening a new cluster of one column, and all-day events get no slot.
    struct Case {
        const char* what;
        std::vector<CalendarEvent> events;
        std::vector<Expected> expected;
    } cases[] = {
        {"a cluster of three, then a fresh one",
         {event("late", t(11), t(11, 30)), event("long", t(9), t(11)),
          event("mid", t(9, 30), t(10)), event("next", t(10), t(10, 30))},
         {{"long", 0, 2}, {"mid", 1, 2}, {"next", 1, 2}, {"late", 0, 1}}},
        {"all-day events get no slot",
         {event("day", t(0), t(24), true), event("a", t(9), t(10))}, {{"a", 0, 1}}},
        {"equal starts by id",
         {event("b", t(9), t(10)), event("a", t(9), t(10)), event("c", t(9), t(9, 30))},
         {{"a", 0, 3}, {"b", 1, 3}, {"c", 2, 3}}},
        {"a column is reused once its event has ended",
         {event("a", t(9), t(12)), event("b", t(9), t(10)), event("c", t(10), t(11)),
          event("d", t(10, 30), t(11, 30))},
         {{"a", 0, 3}, {"b", 1, 3}, {"c", 1, 3}, {"d", 2, 3}}},
        {"zero-length events and events from the day before",
         {event("z", t(9), t(9)), event("y", t(9), t(9, 30)), event("prev", t(-2), t(1))},
         {{"prev", 0, 1}, {"y", 0, 2}, {"z", 1, 2}}},
    };
    for (const auto& c : cases) {
        auto slots = TimelineLayout::eventSlots(c.events);
        ASSERT_EQ(slots.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < slots.size(); ++i) {
            // Slots come back in placement order, not input order.
            EXPECT_EQ(slots[i].event.id, c.expected[i].id) << c.what << " " << i;
            EXPECT_EQ(slots[i].column, c.expected[i].column) << c.what << " " << i;
            EXPECT_EQ(slots[i].columnCount, c.expected[i].count) << c.what << " " << i;
        }
    }
}

TEST(TimelineEventSlots, FiveHundredOverlappingEventsGetFiveHundredColumns) {
    std::vector<CalendarEvent> events;
    // Ids from 1000 up keep four digits, so their text order matches the numeric one and the last
    // event lands in column 499.
    for (int i = 0; i < 500; ++i) events.push_back(event(std::to_string(1000 + i), t(9), t(17)));
    auto slots = TimelineLayout::eventSlots(events);
    ASSERT_EQ(slots.size(), 500u);
    EXPECT_EQ(slots.back().column, 499);
    // All 500 events form one cluster, so even the first reports 500 columns.
    EXPECT_EQ(slots.front().columnCount, 500);
}

TEST(TimelineNeighbour, StepsFromTheEdgesOfTheSelection) {
    // Given out of order; "b" and "b0" start together and sort by id.
    const std::vector<TimelineBlock> blocks = {
        TimelineBlock(segment("c", "Web", t(11), t(12))),
        TimelineBlock(segment("b", "Mail", t(10), t(11))),
        TimelineBlock({segment("a", "Mail", t(9), t(9, 30)), segment("a2", "Mail", t(9, 30), t(10))}),
        TimelineBlock(segment("b0", "Term", t(10), t(10, 30))),
    };
    // Blocks sort by start, then id, into a, b, b0, c, and a selected segment id picks its block,
    // so a2 selects a. A positive step moves from the last selected block and a negative one from
    // the first, clamping at either end, even for ±2147483647. An empty selection gives the first
    // block forward and the last backward, an unknown id acts like none going forward, and step 0
    // stays put.
    struct Case {
        std::set<std::string> selected;
        int step;
        const char* expected;
    } cases[] = {
        {{}, 1, "a"},          {{}, -1, "c"},          {{"c"}, 1, "c"},
        {{"a"}, -1, "a"},      {{"a2"}, 1, "b"},       {{"b"}, 1, "b0"},
        {{"b0"}, -1, "b"},     {{"a", "c"}, 1, "c"},   {{"a2", "b0"}, -1, "a"},
        {{"b", "b0"}, 1, "c"}, {{"gone"}, 1, "a"},     {{"a"}, 2, "b0"},
        {{"a"}, 0, "a"},       {{"c"}, 2147483647, "c"}, {{"c"}, -2147483647, "a"},
    };
    for (const auto& c : cases) {
        auto next = TimelineLayout::neighbour(c.selected, blocks, c.step);
        ASSERT_TRUE(next) << c.step;
        EXPECT_EQ(next->id(), c.expected) << c.step << " from " << c.selected.size();
    }
    // With no blocks there is no neighbour to return.
    EXPECT_FALSE(TimelineLayout::neighbour({"a"}, {}, 1));
}

TEST(TimelineGaps, StretchesOfAtLeastTheMinimumBetweenBlocks) {
    auto block = [](const char* id, Date start, Date end) {
        return TimelineBlock(segment(id, "Mail", start, end));
    };
    // Holes between blocks in start order count once they reach the minimum, here 120 s: exactly 2
    // minutes is reported, while 1 min 59 s is not. Nothing before the first block or after the
    // last counts, and a block inside a longer one adds no hole.
    struct Case {
        const char* what;
        std::vector<TimelineBlock> blocks;
        std::vector<TimelineGap> expected;
    } cases[] = {
        {"none before the first block or after the last", {block("a", t(9), t(10))}, {}},
        {"exactly the minimum is reported",
         {block("a", t(9), t(10)), block("b", t(10, 2), t(11))}, {{t(10), t(10, 2)}}},
        {"one second less is not",
         {block("a", t(9), t(10)), block("b", t(10, 1, 59), t(11))}, {}},
        {"a block inside a longer one makes none; unsorted input",
         {block("c", t(13), t(14)), block("b", t(9, 30), t(9, 45)), block("a", t(9), t(12))},
         {{t(12), t(13)}}},
        {"a whole day between two blocks",
         {block("a", t(-1), t(0)), block("b", t(24), t(25))}, {{t(0), t(24)}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimelineLayout::gaps(c.blocks, 120), c.expected) << c.what;
    }
}

// Each visible-range case gives activity as start and end clock times in its zone, with now as an
// optional clock time.
struct RangeCase {
    const char* what;
    const char* zone;
    int month, day;
    std::vector<std::pair<std::array<int, 3>, std::array<int, 3>>> activity;  // h,m,s pairs
    std::optional<std::array<int, 2>> now;                                    // h,m on the day
    std::array<int, 2> from, to;  // wall-clock hours; 24 is the day's end
};

TEST(TimelineVisibleRange, WholeHoursAroundActivityWithinTheDay) {
    // With no activity on a past day, the range is 8 to 18 hours after midnight, which reads
    // 09:00-19:00 on 23-hour days and 07:00-17:00 on the 25-hour one. Otherwise it spans whole
    // local hours around the activity and now, clipped to the day. An end of 10:00 stops at 10,
    // 10:00:01 runs to 11, now 14:05 to 15, and activity from the night before starts at midnight.
    const RangeCase cases[] = {
        {"empty past day", "Europe/Berlin", 5, 14, {}, {}, {8, 0}, {18, 0}},
        {"empty spring-forward day counts elapsed hours", "America/New_York", 3, 10, {}, {},
         {9, 0}, {19, 0}},
        {"Berlin 23-hour day", "Europe/Berlin", 3, 31, {}, {}, {9, 0}, {19, 0}},
        {"Berlin 25-hour day", "Europe/Berlin", 10, 27, {}, {}, {7, 0}, {17, 0}},
        {"today with nothing at 07:30", "Europe/Berlin", 5, 14, {}, {{7, 30}}, {7, 0}, {8, 0}},
        {"short activity", "Europe/Berlin", 5, 14, {{{9, 10, 0}, {9, 20, 0}}}, {}, {9, 0}, {10, 0}},
        {"an end on the hour opens no further hour", "Europe/Berlin", 5, 14,
         {{{9, 10, 0}, {10, 0, 0}}}, {}, {9, 0}, {10, 0}},
        {"one second past the hour does", "Europe/Berlin", 5, 14, {{{9, 10, 0}, {10, 0, 1}}}, {},
         {9, 0}, {11, 0}},
        {"late activity ends at the day's end", "Europe/Berlin", 5, 14,
         {{{23, 50, 0}, {23, 55, 0}}}, {}, {23, 0}, {24, 0}},
        {"late activity on a 25-hour day", "Europe/Berlin", 10, 27, {{{23, 50, 0}, {23, 55, 0}}},
         {}, {23, 0}, {24, 0}},
        {"activity from the day before is cut at midnight", "Europe/Berlin", 5, 14,
         {{{-1, 30, 0}, {0, 20, 0}}}, {}, {0, 0}, {1, 0}},
        {"activity and now", "Europe/Berlin", 5, 14, {{{9, 10, 0}, {9, 20, 0}}}, {{14, 5}}, {9, 0},
         {15, 0}},
        {"half-hour zone", "Asia/Kolkata", 5, 14, {{{9, 10, 0}, {11, 20, 0}}}, {}, {9, 0}, {12, 0}},
        {"after the spring change", "America/New_York", 3, 10, {{{3, 10, 0}, {4, 0, 0}}}, {},
         {3, 0}, {4, 0}},
    };
    for (const auto& c : cases) {
        const DayClock day{Calendar(c.zone), 2024, c.month, c.day};
        std::vector<TimelineSegment> segments;
        for (const auto& [s, e] : c.activity) {
            segments.push_back(segment("s", "Mail", day.at(s[0], s[1], s[2]), day.at(e[0], e[1], e[2])));
        }
        // Without a given now, three days after the day's start puts the day wholly in the past.
        const Date now = c.now ? day.at((*c.now)[0], (*c.now)[1]) : day.at(24 * 3);
        auto range = TimelineLayout::visibleRange(segments, {}, day.interval(), now, day.calendar);
        EXPECT_EQ(range.start, day.at(c.from[0], c.from[1])) << c.what;
        // A 24 in the table stands for the interval's end, the next midnight.
        const Date to = c.to[0] == 24 ? day.interval().end : day.at(c.to[0], c.to[1]);
        EXPECT_EQ(range.end, to) << c.what;
    }
}

TEST(TimelineVisibleRange, TimedEventsWidenTheRangeAllDayEventsNever) {
    const std::vector<TimelineSegment> segments = {segment("s", "Mail", t(10), t(10, 30))};
    const Date past = t(24 * 3);
    // Timed events widen the range like activity and are clipped to the day. All-day events,
    // events wholly on the next day and one ending exactly at midnight leave the segment's 10-11
    // range unchanged.
    struct Case {
        const char* what;
        std::vector<CalendarEvent> events;
        int from, to;
    } cases[] = {
        {"all-day", {event("d", t(0), t(24), true)}, 10, 11},
        {"timed", {event("e", t(8, 15), t(8, 45))}, 8, 11},
        {"from the day before", {event("e", t(-3), t(7, 5))}, 0, 11},
        {"wholly on the day after", {event("e", t(25), t(26))}, 10, 11},
        {"ending exactly at the day's start", {event("e", t(-2), t(0))}, 10, 11},
    };
    for (const auto& c : cases) {
        auto range = TimelineLayout::visibleRange(segments, c.events, berlin.interval(), past,
                                                  berlin.calendar);
        EXPECT_EQ(range, (DateInterval{t(c.from), t(c.to)})) << c.what;
    }
}

}  // namespace
}  // namespace kelto
