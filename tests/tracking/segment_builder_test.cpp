#include <gtest/gtest.h>

#include <map>
#include <random>

#include "tracking/segment_builder.h"

namespace kelto {
namespace {

const Calendar kUTC("UTC");
// 2024-03-05 10:00:00 UTC: far from midnight.
const Date kBase = dateFromSecondsSince1970(1709632800.0);

Date at(double seconds) {
    return kBase + seconds;
}

SegmentBuilder makeBuilder(const Calendar& calendar = kUTC) {
    SegmentBuilder::Configuration c;
    c.calendar = calendar;
    return SegmentBuilder(c);
}

ActivitySnapshot snap(const std::string& app, Date t,
                      std::optional<ActivityContext> context = std::nullopt) {
    return ActivitySnapshot{app, std::move(context), t};
}

// A returned segment as app, start and end relative to kBase.
struct Span {
    std::string app;
    double start;
    double end;
    bool operator==(const Span&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Span& s) {
    return os << s.app << " [" << s.start << ", " << s.end << "]";
}

std::vector<Span> spans(const std::vector<ActivitySegment>& segments) {
    std::vector<Span> out;
    for (const auto& s : segments) {
        out.push_back(
            {s.appID, secondsBetween(kBase, s.startedAt), secondsBetween(kBase, s.endedAt)});
    }
    return out;
}

struct Step {
    double t;
    std::string app;
    std::vector<Span> returned;
};

// Feeds the steps in order and checks what each one returns; gives everything returned.
std::vector<ActivitySegment> play(SegmentBuilder& b, const std::vector<Step>& steps) {
    std::vector<ActivitySegment> all;
    for (const auto& step : steps) {
        auto out = b.observe(snap(step.app, at(step.t)));
        EXPECT_EQ(spans(out), step.returned) << "at " << step.t;
        all.insert(all.end(), out.begin(), out.end());
    }
    return all;
}

TEST(SegmentBuilder, WorkedExample) {
    std::vector<Step> steps;
    for (double t = 0; t <= 34; t += 2) steps.push_back({t, "A", {}});
    steps[2].returned = {{"A", 0, 4}};    // first reaches the minimum
    steps[17].returned = {{"A", 0, 34}};  // 34 - 4 >= 30
    steps.push_back({36, "B", {{"A", 0, 36}}});
    steps.push_back({38, "A", {}});  // B dropped; A reopened
    for (double t = 40; t <= 66; t += 2) steps.push_back({t, "A", {}});
    steps.back().returned = {{"A", 0, 66}};  // 66 - 36 >= 30
    steps.push_back({68, "C", {{"A", 0, 68}}});
    steps.push_back({70, "D", {}});  // C dropped; D takes its time from 68
    SegmentBuilder b = makeBuilder();
    auto returned = play(b, steps);
    ASSERT_TRUE(b.openSegment());
    EXPECT_EQ(b.openSegment()->appID, "D");
    EXPECT_EQ(b.openSegment()->startedAt, at(68));

    // 20 s without samples: D [68, 70] is dropped and the neighbours forgotten.
    EXPECT_TRUE(b.observe(snap("D", at(90))).empty());
    EXPECT_EQ(b.openSegment()->startedAt, at(90));
    // Every return of A is the same record, replaced by id.
    ASSERT_EQ(returned.size(), 5u);
    for (const auto& s : returned) EXPECT_EQ(s.id, returned[0].id);
}

TEST(SegmentBuilder, ReopenedSegmentKeepsItsRecord) {
    SegmentBuilder b = makeBuilder();
    b.observe(snap("A", at(0)));
    auto first = b.observe(snap("A", at(4)));
    ASSERT_EQ(first.size(), 1u);
    b.observe(snap("B", at(6)));
    b.observe(snap("A", at(8)));
    auto open = b.openSegment();
    ASSERT_TRUE(open);
    EXPECT_EQ(open->id, first[0].id);
    EXPECT_EQ(open->startedAt, at(0));
    EXPECT_EQ(open->createdAt, first[0].createdAt);
}

// Steps played on a fresh builder, and the open segment they leave.
struct OpenCase {
    const char* name;
    std::vector<Step> steps;
    Span open;
};

void expectOpenAfter(const std::vector<OpenCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SegmentBuilder b = makeBuilder();
        play(b, c.steps);
        ASSERT_TRUE(b.openSegment());
        EXPECT_EQ(spans({*b.openSegment()})[0], c.open);
    }
}

TEST(SegmentBuilder, ShortVisits) {
    const std::vector<OpenCase> cases = {
        {"a first app too short gives its time to the next",
         {{0, "A", {}}, {2, "B", {}}, {4, "B", {{"B", 0, 4}}}},
         {"B", 0, 4}},
        {"two visits together too short: the first activity is reopened across both",
         {{0, "A", {}},
          {4, "A", {{"A", 0, 4}}},
          {6, "B", {{"A", 0, 6}}},
          {7, "C", {}},
          {8, "A", {}}},
         {"A", 0, 8}},
        {"two visits long enough together: the second keeps both",
         {{0, "A", {}},
          {4, "A", {{"A", 0, 4}}},
          {6, "B", {{"A", 0, 6}}},
          {7, "C", {}},
          {10, "A", {{"C", 6, 10}}}},
         {"A", 10, 10}},
        {"a short visit then a third long activity: it starts at the visit",
         {{0, "A", {}},
          {4, "A", {{"A", 0, 4}}},
          {6, "B", {{"A", 0, 6}}},
          {7, "C", {}},
          {9, "C", {{"C", 6, 9}}},
          {10, "C", {}}},
         {"C", 6, 10}},
    };
    expectOpenAfter(cases);
}

TEST(SegmentBuilder, MinimumFlushAndGaps) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"exactly the minimum is saved", {{0, "A", {}}, {3, "A", {{"A", 0, 3}}}}},
        {"then every 30 s, not sooner",
         {{0, "A", {}},
          {3, "A", {{"A", 0, 3}}},
          {12, "A", {}},
          {22, "A", {}},
          {32, "A", {}},
          {33, "A", {{"A", 0, 33}}},
          {42, "A", {}},
          {52, "A", {}},
          {62, "A", {}},
          {63, "A", {{"A", 0, 63}}}}},
        {"a gap of exactly 10 s extends", {{0, "A", {}}, {10, "A", {{"A", 0, 10}}}}},
        {"a longer gap ends the segment at its last sample",
         {{0, "A", {}},
          {4, "A", {{"A", 0, 4}}},
          {16, "A", {{"A", 0, 4}}},
          {20, "A", {{"A", 16, 20}}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SegmentBuilder b = makeBuilder();
        play(b, c.steps);
    }
}

TEST(SegmentBuilder, AGapStartsANewRecordForTheSameActivity) {
    SegmentBuilder b = makeBuilder();
    b.observe(snap("A", at(0)));
    auto saved = b.observe(snap("A", at(4)));
    b.observe(snap("A", at(16)));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_NE(b.openSegment()->id, saved[0].id);
    EXPECT_EQ(b.openSegment()->startedAt, at(16));
}

TEST(SegmentBuilder, StopBeforeTheStart) {
    SegmentBuilder unsaved = makeBuilder();
    unsaved.observe(snap("A", at(10)));
    unsaved.observe(snap("A", at(12)));
    EXPECT_TRUE(unsaved.stop(at(5)).empty());
    EXPECT_FALSE(unsaved.openSegment());

    SegmentBuilder saved = makeBuilder();
    saved.observe(snap("A", at(10)));
    saved.observe(snap("A", at(14)));
    EXPECT_EQ(spans(saved.stop(at(5))), (std::vector<Span>{{"A", 10, 10}}));
    EXPECT_TRUE(makeBuilder().stop(at(0)).empty());
}

// An idle cut ends recording at the last input, in the open segment and in those closed
// since: one that began after it comes back without length, one never saved is dropped.
TEST(SegmentBuilder, AnIdleCutReachesBackPastTheOpenSegment) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::optional<double> inputAt;
        double lastInput;
        std::vector<Span> cut;
    };
    const std::vector<Step> aThenB = {
        {0, "A", {}},  {4, "A", {{"A", 0, 4}}},   {10, "A", {}},
        {20, "A", {}}, {30, "B", {{"A", 0, 30}}}, {34, "B", {{"B", 30, 34}}}};
    std::vector<Step> aBC = aThenB;
    aBC.push_back({40, "C", {{"B", 30, 40}}});
    aBC.push_back({44, "C", {{"C", 40, 44}}});
    std::vector<Step> bShort = aThenB;
    bShort.resize(5);
    bShort.push_back({31, "B", {}});
    std::vector<Step> reopened = aThenB;
    reopened.resize(4);
    reopened.push_back({22, "B", {{"A", 0, 22}}});
    reopened.push_back({23, "A", {}});
    reopened.push_back({30, "A", {}});
    const double midnight = 14 * 3600;  // kBase is 10:00 UTC
    const Case cases[] = {
        {"the one before ends at the input, the one after keeps nothing",
         aThenB,
         {},
         25,
         {{"A", 0, 25}, {"B", 30, 30}}},
        {"several switches while away",
         aBC,
         {},
         25,
         {{"A", 0, 25}, {"B", 30, 30}, {"C", 40, 40}}},
        {"input after a close keeps it whole", aThenB, 32, 33, {{"B", 30, 33}}},
        {"never saved, the open one is dropped", bShort, {}, 25, {{"A", 0, 25}}},
        {"a reopened segment comes once", reopened, {}, 10, {{"A", 0, 10}}},
        {"across midnight",
         {{midnight - 10, "A", {}},
          {midnight - 6, "A", {{"A", midnight - 10, midnight - 6}}},
          {midnight + 4, "A", {{"A", midnight - 10, midnight}, {"A", midnight, midnight + 4}}}},
         {},
         midnight - 8,
         {{"A", midnight - 10, midnight - 8}, {"A", midnight, midnight}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SegmentBuilder b = makeBuilder();
        play(b, c.steps);
        if (c.inputAt) b.inputAt(at(*c.inputAt));
        EXPECT_EQ(spans(b.stopAway(at(c.lastInput))), c.cut);
        EXPECT_FALSE(b.openSegment());
        // Cut once: a second cut finds nothing.
        EXPECT_TRUE(b.stopAway(at(c.lastInput)).empty());
    }
}

TEST(SegmentBuilder, ContextsAndTitles) {
    ActivityContext doc{ContextType::file, "~/a.txt", std::nullopt, "~", "a.txt"};
    ActivityContext renamed = doc;
    renamed.windowTitle = "a.txt (edited)";
    SegmentBuilder b = makeBuilder();
    b.observe(snap("E", at(0), doc));
    b.observe(snap("E", at(2), renamed));
    auto out = b.observe(snap("E", at(4), renamed));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].windowTitle, "a.txt");
    EXPECT_EQ(out[0].contextType, ContextType::file);
    EXPECT_EQ(out[0].contextValue, "~/a.txt");
    EXPECT_EQ(out[0].contextRoot, "~");
    EXPECT_EQ(out[0].deviceID, "");
    EXPECT_EQ(out[0].createdAt, at(0));

    // A title context's value is the title: a new title is a new segment.
    auto t1 = ActivityContext::title("Inbox");
    auto t2 = ActivityContext::title("Drafts");
    SegmentBuilder titles = makeBuilder();
    titles.observe(snap("M", at(0), t1));
    titles.observe(snap("M", at(4), t1));
    EXPECT_EQ(spans(titles.observe(snap("M", at(6), t2))), (std::vector<Span>{{"M", 0, 6}}));

    SegmentBuilder none = makeBuilder();
    none.observe(snap("X", at(0)));
    EXPECT_EQ(none.openSegment()->contextType, ContextType::none);
    EXPECT_FALSE(none.openSegment()->contextValue);
}

TEST(SegmentBuilder, SnapshotKey) {
    EXPECT_EQ(snap("app", at(0)).key(), "app\x1F\x1F");
    EXPECT_EQ(
        snap("app", at(0), ActivityContext{ContextType::url, "https://a/", "a", {}, "T"}).key(),
        "app\x1Furl\x1Fhttps://a/");
    EXPECT_EQ(snap("app", at(0), ActivityContext{}).key(), "app\x1Fnone\x1F");
}

// Collects the last version of every returned record by id, in first-seen order.
struct Saved {
    std::vector<std::string> order;
    std::map<std::string, ActivitySegment> byID;
    void add(const std::vector<ActivitySegment>& segments) {
        for (const auto& s : segments) {
            if (!byID.count(s.id)) order.push_back(s.id);
            byID.insert_or_assign(s.id, s);
        }
    }
};

TEST(SegmentBuilder, SplitsAtLocalMidnightOnADaylightSavingDay) {
    // Clocks in Berlin go from 02:00 CET to 03:00 CEST on 2024-03-31: a 23-hour day.
    Calendar berlin("Europe/Berlin");
    SegmentBuilder b = makeBuilder(berlin);
    Date start = berlin.date(2024, 3, 30, 23, 59, 50);
    Date end = berlin.date(2024, 4, 1, 0, 0, 10);
    Saved saved;
    Date t = start;
    for (; t <= end; t = t + 10.0) saved.add(b.observe(snap("A", t)));
    saved.add(b.stop(t - 10.0));
    ASSERT_EQ(saved.order.size(), 3u);
    const auto& first = saved.byID[saved.order[0]];
    const auto& day = saved.byID[saved.order[1]];
    const auto& next = saved.byID[saved.order[2]];
    EXPECT_EQ(first.startedAt, start);
    EXPECT_EQ(first.endedAt, berlin.date(2024, 3, 31));
    EXPECT_EQ(first.tzOffset, 3600);
    EXPECT_EQ(day.startedAt, berlin.date(2024, 3, 31));
    EXPECT_EQ(day.endedAt, berlin.date(2024, 4, 1));
    EXPECT_EQ(day.duration(), 23 * 3600.0);
    EXPECT_EQ(day.tzOffset, 3600);  // the offset at the segment's start, not after the change
    EXPECT_EQ(day.dayKey(), "2024-03-31");
    EXPECT_EQ(day.createdAt, berlin.date(2024, 3, 31));
    EXPECT_EQ(next.startedAt, berlin.date(2024, 4, 1));
    EXPECT_EQ(next.tzOffset, 7200);
    EXPECT_EQ(next.dayKey(), "2024-04-01");
    EXPECT_EQ(next.appID, "A");
}

TEST(SegmentBuilder, AnUnsavedPartBeforeMidnightIsLost) {
    Date midnight = kUTC.date(2024, 3, 6);
    SegmentBuilder b = makeBuilder();
    Saved saved;
    for (double s : {-2.0, 0.0, 2.0, 4.0}) saved.add(b.observe(snap("A", midnight + s)));
    ASSERT_EQ(saved.order.size(), 1u);
    EXPECT_EQ(saved.byID.begin()->second.startedAt, midnight);
}

// The open segment keeps what it has when the wall clock steps back: it ends at its last
// sample, and what follows starts at the new time.
TEST(SegmentBuilder, AWallClockSteppingBackNeverShrinksTheOpenSegment) {
    const std::vector<OpenCase> cases = {
        {"the same activity, saved",
         {{100, "A", {}},
          {104, "A", {{"A", 100, 104}}},
          {106, "A", {}},
          {50, "A", {{"A", 100, 106}}}},
         {"A", 50, 50}},
        {"another activity, saved",
         {{100, "A", {}}, {103, "A", {{"A", 100, 103}}}, {-3500, "B", {{"A", 100, 103}}}},
         {"B", -3500, -3500}},
        // Too short to keep: dropped, and its time is given to no one before the step.
        {"another activity, never saved",
         {{100, "A", {}}, {101, "B", {}}, {60, "C", {}}},
         {"C", 60, 60}},
        {"a sample at the same time extends as before",
         {{100, "A", {}}, {104, "A", {{"A", 100, 104}}}, {104, "A", {}}, {106, "A", {}}},
         {"A", 100, 106}},
    };
    expectOpenAfter(cases);

    // A stop with the clock stepped back ends the segment at its last sample; an idle cut with
    // the clock running on still ends it at the last input.
    struct Stop {
        const char* name;
        double t;
        double now;
        Span closed;
    };
    for (const auto& c : {Stop{"stepped back", -3600, -3600, {"A", 100, 110}},
                          Stop{"idle", 105, 112, {"A", 100, 105}}}) {
        SCOPED_TRACE(c.name);
        SegmentBuilder b = makeBuilder();
        play(b, {{100, "A", {}}, {104, "A", {{"A", 100, 104}}}, {110, "A", {}}});
        EXPECT_EQ(spans(c.t == c.now ? b.stop(at(c.t), at(c.now)) : b.stopAway(at(c.t))),
                  std::vector<Span>{c.closed});
    }

    // Any walk of the clock, back and forth across midnight, with any switches.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> coin(0, 9), forward(0, 12), back(1, 40), app(0, 3);
    SegmentBuilder r = makeBuilder();
    Date t = kUTC.date(2024, 3, 6) - 300.0;
    std::map<std::string, double> returned;
    for (int i = 0; i < 5000; ++i) {
        t = t + static_cast<double>(coin(rng) == 0 ? -back(rng) : forward(rng));
        auto out = r.observe(snap(std::string(1, static_cast<char>('A' + app(rng))), t));
        for (const auto& s : out) {
            ASSERT_GE(s.endedAt, s.startedAt) << i;
            // Returned again, a record never comes back shorter.
            auto before = returned.try_emplace(s.id, s.duration()).first;
            ASSERT_GE(s.duration(), before->second) << i;
            before->second = s.duration();
        }
        if (auto open = r.openSegment()) {
            ASSERT_GE(open->endedAt, open->startedAt) << i;
        }
    }
}

// A pass as the engine makes it: what both clocks read, the app in front and the seconds
// since the user's last input.
struct Pass {
    double wall;
    double monotonic;
    std::string app;
    double idle;
};

// The passes of a user who works in `app` from `from` to `to` on the monotonic clock, with
// the wall clock `offset` seconds ahead of it, and gives the last input at `lastInput` (or at
// each pass, when later).
std::vector<Pass> passes(double from, double to, double offset, const std::string& app,
                         double lastInput) {
    std::vector<Pass> out;
    for (double m = from; m <= to; m += 2) {
        out.push_back({m + offset, m, app, std::max(0.0, m - lastInput)});
    }
    return out;
}

// Plays passes as the engine does, with an idle cut from `threshold` seconds of idle time on,
// and gives the seconds each app keeps once the latest copy of every segment is saved.
std::map<std::string, double> kept(const std::vector<std::vector<Pass>>& stretches,
                                   double threshold) {
    SegmentBuilder b = makeBuilder();
    std::map<std::string, ActivitySegment> saved;
    auto save = [&](const std::vector<ActivitySegment>& segments) {
        for (const auto& s : segments) saved.insert_or_assign(s.id, s);
    };
    for (const auto& stretch : stretches) {
        for (const auto& pass : stretch) {
            const Date now = at(pass.wall);
            b.setClock(now, pass.monotonic);
            if (pass.idle >= threshold) {
                save(b.stopAway(now - pass.idle));
                continue;
            }
            b.inputAt(now - pass.idle);
            save(b.observe(snap(pass.app, now)));
        }
    }
    std::map<std::string, double> seconds;
    for (const auto& [id, s] : saved) seconds[s.appID] += s.duration();
    return seconds;
}

// A step of the wall clock moves no time in or out of what was recorded: the time away is
// measured by the monotonic clock, and so is whether a segment ended before the last input.
TEST(SegmentBuilder, TheClockNeverMovesTime) {
    struct Case {
        const char* name;
        std::vector<std::vector<Pass>> stretches;
        double threshold;
        std::map<std::string, double> kept;
    };
    const Case cases[] = {
        {"away across a step back",
         {passes(0, 18, 0, "A", 10), passes(20, 70, -3600, "A", 10)},
         60,
         {{"A", 10}}},
        {"away across a step forward",
         {passes(0, 18, 0, "A", 10), passes(20, 70, 3600, "A", 10)},
         60,
         {{"A", 10}}},
        {"away across a step back, in another window",
         {passes(0, 18, 0, "A", 10), passes(20, 70, -3600, "B", 10)},
         60,
         {{"A", 10}, {"B", 0}}},
        {"work before a step back is beyond a later cut",
         {passes(0, 20, 0, "A", 1e9), passes(22, 28, 0, "B", 1e9),
          passes(30, 900, -1000, "B", 1e9), passes(902, 1200, -1000, "B", 900)},
         300,
         {{"A", 22}, {"B", 6 + 870}}},
        {"a cut soon after a step back",
         {passes(0, 20, 0, "A", 1e9), passes(22, 30, -1000, "B", 1e9),
          passes(32, 92, -1000, "B", 30)},
         60,
         {{"A", 20}, {"B", 8}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kept(c.stretches, c.threshold), c.kept);
    }
}

}  // namespace
}  // namespace kelto
