/*
 * Checks MainWindowModel's navigation and derived values against a table of cases run under a
 * controllable clock and calendar, plus its initial state and the SidebarItem texts. Each case
 * builds a World of zone, locale and now, feeds the model closures that read it, sets up the
 * section, period and anchor, and counts `changed` signals only from the case's action onward. The
 * action may step back or forward, jump, show search or change the world's zone, and the test then
 * compares section, stored and effective selection, search token, signal count, canGoForward and
 * isShowingNow. Expected anchors are computed in the zone the case started in, so a zone change
 * inside an action does not move them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "mainwindow/main_window_model.h"

namespace kelto {
namespace {

// A wall time in 2026 in the case's starting zone. 13 December 2026 is a Sunday.
struct Wall {
    // Fields past `day` default to zero, so {12, 13} is midnight and {12, 13, 12} is noon.
    int month, day, hour = 0, minute = 0, second = 0, millisecond = 0;
};

// The clock and calendar a model reads; cases change them between evaluations.
struct World {
    // Zone and locale are read on every calendar() call, so an action that changes them affects
    // the model's next evaluation.
    std::string zone;
    std::string locale;
    Date now;
    Calendar calendar() const { return Calendar(zone, locale); }
    // The date is built to whole seconds, and milliseconds are added as a fraction of a second:
    // {12, 12, 23, 59, 59, 999} is 0.999 s after 23:59:59.
    Date at(const Wall& w) const {
        return calendar().date(2026, w.month, w.day, w.hour, w.minute, w.second) +
               w.millisecond / 1000.0;
    }
};

struct Case {
    const char* name;
    const char* zone;
    const char* locale;
    Wall now;
    std::optional<SidebarItem> section;
    Period period;
    Wall anchor;
    // Null for cases that only check the state derived after setup.
    std::function<void(MainWindowModel&, World&)> act;
    // After the action:
    std::optional<SidebarItem> wantSection;
    Period wantPeriod;
    Wall wantAnchor;
    Period wantEffectivePeriod;
    // The search focus token expected after the action.
    std::int64_t wantToken;
    // How many `changed` signals the action emits; setup signals are not counted.
    int wantSignals;
    bool wantCanGoForward;
    bool wantIsShowingNow;
};

// Makes gtest print the case's name instead of its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

constexpr auto today = SidebarItem::today;
constexpr auto timeline = SidebarItem::timeline;
constexpr auto reports = SidebarItem::reports;
constexpr auto search = SidebarItem::search;
constexpr std::nullopt_t none = std::nullopt;

// Worked examples from the table, with 13 December 2026 a Sunday: in en_US the week of 7 December
// runs from the 6th to the 12th, so it has ended and forward moves to the 14th, while in de_DE it
// runs from the 7th to the 13th, holds now and is refused. In Berlin, stepping back from 29 March
// 12:00 lands on 28 March 12:00, where subtracting 86400 s would give 11:00. Picking today with
// wall time 18:00 while now is 12:00 sets the anchor to now. Today and Timeline step by a day
// whatever period is stored.
const Case kCases[] = {
    {"WednesdayWeekInTimelineStepsOneDayAndKeepsTheWeek", "America/New_York", "en_US",
     {12, 13, 12}, timeline, Period::week, {12, 9, 10},
     [](MainWindowModel& m, World&) { m.goBack(); },
     timeline, Period::week, {12, 8, 10}, Period::day, 0, 1, true, false},
    {"BackInReportsTheWeekHoldsTheMovedAnchor", "America/New_York", "en_US",
     {12, 13, 12}, timeline, Period::week, {12, 9, 10},
     [](MainWindowModel& m, World&) {
         // Back steps a day, because Timeline shows one; switching to Reports then shows the
         // stored week around the moved anchor, for 2 signals.
         m.goBack();
         m.setSection(SidebarItem::reports);
     },
     reports, Period::week, {12, 8, 10}, Period::week, 0, 2, true, false},
    {"RefusedGoForwardEmitsNothing", "America/New_York", "en_US",
     {12, 13, 12}, today, Period::day, {12, 13, 12},
     [](MainWindowModel& m, World&) { m.goForward(); },
     today, Period::day, {12, 13, 12}, Period::day, 0, 0, false, true},
    {"TodayStepsBackOneDayEvenWhenAYearIsStored", "America/New_York", "en_US",
     {12, 13, 12}, today, Period::year, {12, 13, 12},
     [](MainWindowModel& m, World&) { m.goBack(); },
     today, Period::year, {12, 12, 12}, Period::day, 0, 1, true, false},
    {"GoToTodayMovesOnlyTheAnchor", "America/New_York", "en_US",
     {12, 13, 12}, reports, Period::month, {12, 2, 9},
     [](MainWindowModel& m, World&) { m.goToToday(); },
     reports, Period::month, {12, 13, 12}, Period::month, 0, 1, false, true},
    {"YesterdayGoesForwardToToday", "America/New_York", "en_US",
     {12, 13, 12}, reports, Period::day, {12, 12, 12},
     [](MainWindowModel& m, World&) { m.goForward(); },
     reports, Period::day, {12, 13, 12}, Period::day, 0, 1, false, true},
    {"ClockExactlyAtTheNextPeriodsStartCountsAsBegun", "America/New_York", "en_US",
     {12, 13, 0}, reports, Period::day, {12, 12, 15},
     [](MainWindowModel& m, World&) { m.goForward(); },
     reports, Period::day, {12, 13, 15}, Period::day, 0, 1, false, true},
    {"AtMidnightTheOldDayStillHoldsNowAndTheNextHasBegun", "America/New_York", "en_US",
     {12, 13, 0}, reports, Period::day, {12, 12, 15}, nullptr,
     reports, Period::day, {12, 12, 15}, Period::day, 0, 0, true, true},
    {"OneMillisecondBeforeMidnightTheNextDayHasNotBegun", "America/New_York", "en_US",
     {12, 12, 23, 59, 59, 999}, reports, Period::day, {12, 12, 15},
     [](MainWindowModel& m, World&) { m.goForward(); },
     reports, Period::day, {12, 12, 15}, Period::day, 0, 0, false, true},
    {"TwoShowSearchCallsRaiseTheTokenByTwo", "America/New_York", "en_US",
     {12, 13, 12}, timeline, Period::month, {12, 13, 12},
     [](MainWindowModel& m, World&) {
         // Both calls notify, the first also switching from Timeline to Search, so the token ends
         // at 2 with 2 signals.
         m.showSearch();
         m.showSearch();
     },
     search, Period::month, {12, 13, 12}, Period::month, 2, 2, false, true},
    {"ShowDayReplacesAYearByADay", "America/New_York", "en_US",
     {12, 13, 12}, reports, Period::year, {3, 3, 9},
     [](MainWindowModel& m, World& w) { m.showDay(w.at({7, 14, 8})); },
     reports, Period::day, {7, 14, 8}, Period::day, 0, 1, true, false},
    {"OpenTimelineSelectsTheDayAndSwitches", "America/New_York", "en_US",
     {12, 13, 12}, search, Period::week, {12, 13, 12},
     [](MainWindowModel& m, World& w) { m.openTimeline(w.at({12, 1, 18})); },
     timeline, Period::day, {12, 1, 18}, Period::day, 0, 1, true, false},
    {"EqualAssignmentsNotifyNoOne", "America/New_York", "en_US",
     {12, 13, 12}, reports, Period::week, {12, 9, 10},
     [](MainWindowModel& m, World& w) {
         // Each value equals the setup, so no signal is emitted.
         m.setSection(SidebarItem::reports);
         m.setPeriod(Period::week);
         m.setAnchor(w.at({12, 9, 10}));
     },
     reports, Period::week, {12, 9, 10}, Period::week, 0, 0, true, false},
    {"WithoutASectionTheStoredSelectionSteps", "America/New_York", "en_US",
     {12, 13, 12}, none, Period::week, {12, 9, 10},
     [](MainWindowModel& m, World&) { m.goBack(); },
     none, Period::week, {12, 2, 10}, Period::week, 0, 1, true, false},
    {"ADaylightSavingDayIsACalendarDayNot86400Seconds", "Europe/Berlin", "de_DE",
     {12, 13, 12}, timeline, Period::day, {3, 29, 12},
     [](MainWindowModel& m, World&) { m.goBack(); },
     timeline, Period::day, {3, 28, 12}, Period::day, 0, 1, true, false},
    {"ATimeZoneChangeCountsFromTheNextEvaluation", "UTC", "en_US",
     {12, 13, 0, 30}, timeline, Period::day, {12, 12, 23, 30},
     [](MainWindowModel& m, World& w) {
         // In UTC, now is 13 December 00:30, so the anchor's day, the 12th, has ended.
         EXPECT_TRUE(m.canGoForward());
         EXPECT_FALSE(m.isShowingNow());
         // In New York, now is 19:30 on the 12th and the anchor is 18:30 on the same day, so the
         // forward step below is refused.
         w.zone = "America/New_York";
         m.goForward();
     },
     timeline, Period::day, {12, 12, 23, 30}, Period::day, 0, 0, false, true},
    {"MondayFirstWeekHoldsSundayNow", "Europe/Berlin", "de_DE",
     {12, 13, 12}, reports, Period::week, {12, 7, 10},
     [](MainWindowModel& m, World&) { m.goForward(); },
     reports, Period::week, {12, 7, 10}, Period::week, 0, 0, false, true},
    {"SundayFirstWeekHasEndedBeforeSundayNow", "America/New_York", "en_US",
     {12, 13, 12}, reports, Period::week, {12, 7, 10},
     [](MainWindowModel& m, World&) { m.goForward(); },
     reports, Period::week, {12, 14, 10}, Period::week, 0, 1, false, true},
    {"PickingYesterdayKeepsTheWallTime", "America/New_York", "en_US",
     {12, 13, 12}, reports, Period::week, {12, 13, 9, 15},
     [](MainWindowModel& m, World&) { m.pickDay(2026, 12, 12); },
     reports, Period::week, {12, 12, 9, 15}, Period::week, 0, 1, true, false},
    {"PickingTodayNeverPassesNow", "America/New_York", "en_US",
     {12, 13, 12}, reports, Period::day, {12, 10, 18},
     [](MainWindowModel& m, World&) { m.pickDay(2026, 12, 13); },
     reports, Period::day, {12, 13, 12}, Period::day, 0, 1, false, true},
};

class MainWindowModelCases : public ::testing::TestWithParam<Case> {};

TEST_P(MainWindowModelCases, OperationsAndDerivedValues) {
    const Case& c = GetParam();
    // `now` is set afterwards because world.at needs the zone and locale in place first.
    World world{c.zone, c.locale, {}};
    world.now = world.at(c.now);
    // Captured before any action, so expected anchors keep the starting zone.
    const Calendar start = world.calendar();
    // Both closures read `world` by reference, so changes an action makes are seen at the model's
    // next evaluation.
    MainWindowModel model({[&] { return world.now; }, [&] { return world.calendar(); }});
    model.setSection(c.section);
    model.setPeriod(c.period);
    model.setAnchor(world.at(c.anchor));

    int emitted = 0;
    // Connected after setup, so only the action's signals are counted.
    QObject::connect(&model, &MainWindowModel::changed, [&] { ++emitted; });
    if (c.act) c.act(model, world);

    EXPECT_EQ(model.section(), c.wantSection);
    EXPECT_EQ(model.selection().period, c.wantPeriod);
    const Date wantAnchor = start.date(2026, c.wantAnchor.month, c.wantAnchor.day,
                                       c.wantAnchor.hour, c.wantAnchor.minute,
                                       c.wantAnchor.second) +
                            c.wantAnchor.millisecond / 1000.0;
    EXPECT_EQ(model.selection().anchor, wantAnchor);
    // The effective selection takes the expected period with the actual anchor.
    EXPECT_EQ(model.effectiveSelection(),
              (PeriodSelection{c.wantEffectivePeriod, model.selection().anchor}));
    // Only Today and Timeline show a single day.
    EXPECT_EQ(model.showsSingleDay(),
              c.wantSection == SidebarItem::today || c.wantSection == SidebarItem::timeline);
    EXPECT_EQ(model.searchFocusToken(), c.wantToken);
    EXPECT_EQ(emitted, c.wantSignals);
    EXPECT_EQ(model.canGoForward(), c.wantCanGoForward);
    EXPECT_EQ(model.isShowingNow(), c.wantIsShowingNow);
}

// Names each instance after its case.
INSTANTIATE_TEST_SUITE_P(Table, MainWindowModelCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MainWindowModel, StartsOnTimelineWithTodayAsADay) {
    const Date created = Calendar("UTC").date(2026, 12, 13, 8, 1, 2) + 0.25;
    MainWindowModel model({[&] { return created; }, [] { return Calendar("UTC"); }});
    // Starts on Timeline with a day around the creation time, milliseconds kept, and a token of 0.
    EXPECT_EQ(model.state(), (MainWindowModel::State{SidebarItem::timeline,
                                                     PeriodSelection{Period::day, created}, 0}));
}

TEST(SidebarItem, RowsInOrderWithTheirTextsAndSymbols) {
    struct Row {
        SidebarItem item;
        const char* text;
        const char* title;
        const char* symbol;
    } rows[] = {
        {SidebarItem::today, "today", "Today", "sun.max"},
        {SidebarItem::timeline, "timeline", "Timeline", "calendar.day.timeline.left"},
        {SidebarItem::apps, "apps", "Apps", "square.grid.2x2"},
        {SidebarItem::projects, "projects", "Projects", "folder"},
        {SidebarItem::reports, "reports", "Reports", "chart.bar.xaxis"},
        {SidebarItem::search, "search", "Search", "magnifyingglass"},
    };
    // allCases must list exactly these rows, in this order.
    ASSERT_EQ(allCases<SidebarItem>().size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(allCases<SidebarItem>()[i], rows[i].item);
        EXPECT_EQ(toString(rows[i].item), rows[i].text);
        EXPECT_EQ(parseEnum<SidebarItem>(rows[i].text), rows[i].item);
        EXPECT_EQ(title(rows[i].item), rows[i].title);
        EXPECT_EQ(systemImage(rows[i].item), rows[i].symbol);
    }
    // Parsing takes the lower-case text, not the title.
    EXPECT_EQ(parseEnum<SidebarItem>("Today"), std::nullopt);
}

}  // namespace
}  // namespace kelto
