/*
 * Tests the app detail screen's model. Its pure rules come first: filtering the breakdown of
 * contexts, remembering expansion flips, the sparkline's domain and bars, and share texts. The
 * model itself is then run on a ScreenDatabase. Its reads and filters finish asynchronously, so
 * the fixture waits on the Qt event loop and the background pool before comparing state.
 */
#include "mainwindow/apps/app_detail_model.h"

#include <QTest>

#include <gtest/gtest.h>

#include "mainwindow/apps/app_usage_row.h"
#include "mainwindow/screen_database.h"
#include "shell/kit/background_pool.h"

namespace kelto {
namespace {

// A URL context item with 10 seconds unless told otherwise.
ContextItem item(std::string value, std::optional<std::string> title = std::nullopt, double seconds = 10) {
    return {ContextType::url, std::move(value), std::move(title), seconds};
}

// Renders each group as "key: item item", with "-" for a group with no key, so the order of groups
// and items can be compared.
std::vector<std::string> keysAndItems(const std::vector<ContextGroup>& groups) {
    std::vector<std::string> out;
    for (const auto& g : groups) {
        std::string line = g.key.value_or("-") + ":";
        for (const auto& i : g.items) line += " " + i.value;
        out.push_back(line);
    }
    return out;
}

TEST(AppDetailModelRules, AKeyHitKeepsTheWholeGroupAnItemHitOnlyItsItems) {
    // Totals 300, 200 and 100; the third group has no key.
    const std::vector<ContextGroup> breakdown = {
        {"github.com", 300, {item("github.com/kelto"), item("github.com/other", "Docs")}},
        {"docs.example", 200, {item("docs.example/a", "GitHub guide"), item("docs.example/b")}},
        {std::nullopt, 100, {item("Inbox"), item("Draft", "github notes")}},
    };
    const struct {
        std::string search;
        std::vector<std::string> shown;
    } cases[] = {
        {"", {"github.com: github.com/kelto github.com/other", "docs.example: docs.example/a docs.example/b",
              "-: Inbox Draft"}},
        {"GITHUB", {"github.com: github.com/kelto github.com/other", "docs.example: docs.example/a",
                    "-: Draft"}},
        {"docs", {"github.com: github.com/other", "docs.example: docs.example/a docs.example/b"}},
        {"nothing", {}},
        {"   ", {}},
    };
    // Matching ignores case. For "GITHUB": the github.com key matches, so both of its items stay;
    // only docs.example/a matches, by its title "GitHub guide"; only Draft matches, by "github
    // notes". For "docs": github.com/other matches by its title "Docs", and docs.example matches
    // by its key. Whitespace alone matches nothing; it does not count as empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search);
        const auto filtered = CompactBreakdown::of(breakdown).filtered(c.search);
        EXPECT_EQ(keysAndItems(filtered), c.shown);
        // Totals stay the unfiltered ones.
        for (const auto& g : filtered) {
            for (const auto& original : breakdown) {
                if (original.key == g.key) {
                    EXPECT_EQ(g.seconds, original.seconds);
                }
            }
        }
    }
    // A limit keeps the first items of those that match.
    EXPECT_EQ(keysAndItems(CompactBreakdown::of(breakdown).filtered("GITHUB", 1)),
              (std::vector<std::string>{"github.com: github.com/kelto", "docs.example: docs.example/a",
                                        "-: Draft"}));
}

TEST(AppDetailModelRules, AFlipIsRelativeToTheDefaultInForceWhenClicked) {
    std::set<std::string> flipped;
    // Closing the first group (open by default) records a flip.
    AppDetailModel::setExpansion(flipped, "a", true, false);
    // The flip recorded above inverts the default passed in: with a default of open it shows
    // closed, and with a default of closed it shows open.
    EXPECT_FALSE(AppDetailModel::isExpanded(flipped, "a", true));
    // A search opens every group by default: the flipped one shows closed.
    EXPECT_FALSE(AppDetailModel::isExpanded(flipped, "a", true));
    // At position 3 or beyond without a search its default is closed: it shows open.
    EXPECT_TRUE(AppDetailModel::isExpanded(flipped, "a", false));
    // Setting it to its default again forgets the flip.
    AppDetailModel::setExpansion(flipped, "a", false, false);
    // Setting a group to its default removes the flip, so the set returns to empty.
    EXPECT_TRUE(flipped.empty());
}

// In Berlin, 31 March 2024 loses an hour and 27 October gains one, so their days have 23 and 25
// hourly buckets. The domain still ends at the next midnight.
TEST(SparklineRules, TheDomainEndsOneUnitAfterTheLastBucket) {
    const Calendar berlin("Europe/Berlin");
    const Date now = berlin.date(2024, 5, 14, 12);
    const struct {
        const char* name;
        PeriodSelection selection;
        std::size_t buckets;
        Date end;
    } cases[] = {
        {"a 23-hour day", {Period::day, berlin.date(2024, 3, 31, 12)}, 23, berlin.date(2024, 4, 1)},
        {"a 25-hour day", {Period::day, berlin.date(2024, 10, 27, 12)}, 25, berlin.date(2024, 10, 28)},
        {"a week", {Period::week, now}, 7, berlin.date(2024, 5, 19)},
        {"December into January", {Period::year, berlin.date(2024, 6, 1)}, 12, berlin.date(2025, 1, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto buckets = Trend::buckets(c.selection, {}, {}, berlin);
        ASSERT_EQ(buckets.size(), c.buckets);
        const CalendarUnit unit = bucketUnit(c.selection.period);
        const auto domain = Sparkline::domain(buckets, unit, berlin, now);
        // The domain always starts where the selected period starts; its end is one bucket unit
        // after the last bucket.
        EXPECT_EQ(domain.start, c.selection.interval(berlin).start);
        EXPECT_EQ(domain.end, c.end);
        // All zero: no bars, yet the whole period.
        EXPECT_TRUE(Sparkline::bars(buckets, unit, berlin, now, {64, 18}).empty());
    }
    // With no buckets at all, the domain shrinks to the instant now.
    EXPECT_EQ(Sparkline::domain({}, CalendarUnit::day, berlin, now), (DateInterval{now, now}));
    EXPECT_TRUE(Sparkline::bars({}, CalendarUnit::day, berlin, now, {64, 18}).empty());
}

// Only January (100 s) and December (400 s) are nonzero, so there are two bars. The taller fills
// the 18-unit height, and January's is 100 / 400 × 18 = 4.5.
TEST(SparklineRules, TheLastBarIsAsWideAsTheOthersAndTheLargestFillsTheHeight) {
    const Calendar berlin("Europe/Berlin");
    auto buckets = Trend::buckets({Period::year, berlin.date(2024, 6, 1)}, {}, {}, berlin);
    buckets.front().seconds = 100;
    buckets.back().seconds = 400;
    const auto bars = Sparkline::bars(buckets, CalendarUnit::month, berlin, {}, {120, 18});
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_NEAR(bars[1].right() + 1, 120, 0.01);
    EXPECT_NEAR(bars[0].width(), bars[1].width(), 0.5);
    EXPECT_DOUBLE_EQ(bars[1].height(), 18);
    EXPECT_DOUBLE_EQ(bars[0].height(), 4.5);
}

// 0.125 is 12.5%, which rounds to the even 12; 0.4567 is 45.67%, which gives 46.
TEST(AppUsageRowRules, SharesAreWholePercentsRoundedHalfToEven) {
    const struct {
        double share;
        const char* text;
    } cases[] = {{1.0, "100%"}, {0.4567, "46%"}, {0.125, "12%"}, {0.001, "0%"}, {0, "0%"}};
    for (const auto& c : cases) {
        AppUsageRow row;
        row.share = c.share;
        EXPECT_EQ(row.shareText(), c.text);
    }
}

class AppDetailModelTest : public testing::ScreenDatabase {
protected:
    // Reads directly, in the test's own thread, what the model should end up showing.
    AppDetailModel::Data stored(const PeriodSelection& s) {
        return database->pool().read([&](db::Connection& c) {
            return AppDetailModel::read(c, &database->pool(), "browser", s.interval(calendar),
                                        s.dayRange(calendar), s.period == Period::day);
        });
    }
    // Waits up to 10 seconds for the model's data to equal a direct read of its current selection.
    void settle(const AppDetailModel& model) {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return *model.state().data == stored(model.state().selection); }, 10000));
    }
    // Waits for the filter of the text and for any earlier one still running.
    void filtered(const AppDetailModel& model, const std::string& search) {
        // Seeing the text is not enough: the background pool is drained and posted events are
        // delivered, so no older filter result can still arrive afterwards.
        ASSERT_TRUE(QTest::qWaitFor([&] { return model.state().shownSearch == search; }, 10000));
        kit::backgroundPool().waitForDone();
        QCoreApplication::sendPostedEvents();
    }
};

TEST_F(AppDetailModelTest, AYearReadInPartsGivesWhatOneReadGives) {
    // Every six hours of 2024, so some segments start exactly on the parts' edges (whole days
    // from the start) and the long ones run across them; the same sites, pages and titles in
    // every part, deleted segments, and segments running into and out of the year.
    const PeriodSelection year{Period::year, calendar.date(2024, 6, 1)};
    const DateInterval interval = year.interval(calendar);
    std::vector<ActivitySegment> segments;
    // Steps are 21600 s (six hours). Starting at i = -1 puts the first segment before the year's
    // start. When i % 4 == 2 the segment lasts 28800 s (eight hours), so it runs over the next
    // start and across part edges.
    for (int i = -1; interval.start + i * 21600.0 < interval.end; ++i) {
        ActivitySegment s = segment("s" + std::to_string(i + 1), "browser",
                                    interval.start + i * 21600.0, i % 4 == 2 ? 28800 : 100 + i % 50);
        if (i % 9 == 4) {
            s.contextType = ContextType::file;
            s.contextValue = "~/notes/" + std::to_string(i % 3) + ".md";
        } else {
            s.contextType = ContextType::url;
            s.contextValue = "https://site" + std::to_string(i % 3) + ".example/" + std::to_string(i % 7);
            s.contextDomain = "site" + std::to_string(i % 3) + ".example";
        }
        if (i % 5 != 0) s.windowTitle = "Page " + std::to_string(i % 5);
        // Deleted segments include i = 0; both reads must leave them out alike.
        s.deleted = i % 11 == 0;
        segments.push_back(std::move(s));
    }
    store(segments);

    const auto read = [&](db::Pool* pool) {
        return database->pool().read([&](db::Connection& c) {
            return AppDetailModel::read(c, pool, "browser", interval, year.dayRange(calendar), false);
        });
    };
    const auto parted = read(&database->pool());
    const auto whole = read(nullptr);
    EXPECT_EQ(parted.daily, whole.daily);
    // i % 3 gives three site domains, and the file segments make up the fourth group.
    ASSERT_EQ(whole.breakdown.filtered("").size(), 4u);
    for (const char* search : {"", "page 3", "SITE1", "/2", ".md"}) {
        EXPECT_EQ(parted.breakdown.filtered(search), whole.breakdown.filtered(search)) << search;
    }
}

TEST_F(AppDetailModelTest, GroupsShowAtMostFiftyItemsAndTheFirstThreeOpen) {
    for (int g = 0; g < 5; ++g) {
        const std::string site = "site" + std::to_string(g) + ".example";
        // Site 0 gets 60 items, more than a group shows. Durations of 20 + (5 − g) × 100 seconds
        // sort the groups as site0 to site4.
        const int items = g == 0 ? 60 : 1;
        for (int i = 0; i < items; ++i) {
            addSegment("s" + std::to_string(g) + "-" + std::to_string(i), "browser",
                       calendar.date(2024, 5, 14, 8) + (g * 100 + i) * 30.0, 20 + (5 - g) * 100,
                       ContextType::url, "https://" + site + "/" + std::to_string(i), std::nullopt, site);
        }
    }
    AppDetailModel model(*database, {"browser", "Browser", 3600}, 0, {Period::day, now}, "",
                         environment());
    // The zero passed to the constructor gives no share.
    EXPECT_FALSE(model.state().share) << "no share line while nothing was tracked";
    settle(model);
    const auto& groups = model.state().groups;
    ASSERT_EQ(groups.size(), 5u);
    EXPECT_EQ(groups[0].group.items.size(), AppDetailModel::kItemsPerGroup);
    std::vector<bool> open;
    for (const auto& g : groups) open.push_back(g.expanded);
    // Without a search, only the first three groups start open.
    EXPECT_EQ(open, (std::vector<bool>{true, true, true, false, false}));
    // A day is read as 24 hourly bars.
    EXPECT_EQ(model.state().trend.bars.size(), 24u);

    // The user closes the first group; a search opens all by default, so it shows closed.
    model.setExpanded(groups[0].group.id(), false);
    // The first group, closed by hand before this search, shows closed while every other group
    // opens.
    model.setSearch("site");
    filtered(model, "site");
    open.clear();
    for (const auto& g : model.state().groups) open.push_back(g.expanded);
    EXPECT_EQ(open, (std::vector<bool>{false, true, true, true, true}));

    model.setSearch("no such thing");
    filtered(model, "no such thing");
    EXPECT_TRUE(model.state().groups.empty());
}

TEST_F(AppDetailModelTest, APeriodChangeRestartsTheReadAndDropsTheHourlySegments) {
    // The segment lasts two hours, 09:00 to 11:00.
    addSegment("a", "browser", calendar.date(2024, 5, 14, 9), 7200, ContextType::url,
               "https://a.example/", std::nullopt, "a.example");
    AppDetailModel model(*database, {"browser", "Browser", 7200}, 14400, {Period::day, now}, "",
                         environment());
    settle(model);
    // 7200 s of the app over the 14400 s passed in gives a share of 0.5.
    EXPECT_DOUBLE_EQ(*model.state().share, 0.5);
    EXPECT_EQ(model.state().data->segments.size(), 1u);
    // Two hourly bars of an hour each.
    EXPECT_TRUE(model.state().trend.scale.usesMinutes);
    EXPECT_EQ(model.state().trend.table.summary, "Time per hour");

    model.setSelection({Period::week, now});
    settle(model);
    // A week needs no hourly bars, so the segments are no longer kept; the breakdown still has its
    // one group.
    EXPECT_TRUE(model.state().data->segments.empty());
    EXPECT_EQ(model.state().trend.bars.size(), 7u);
    EXPECT_FALSE(model.state().trend.scale.usesMinutes);
    EXPECT_EQ(model.state().trend.table.summary, "Time per day");
    EXPECT_EQ(model.state().groups.size(), 1u);
}

TEST_F(AppDetailModelTest, TypingFiltersOnThePoolAndDropsTheResultsOfEarlierTexts) {
    const struct {
        const char* id;
        const char* value;
        const char* title;
        const char* domain;
    } segments[] = {
        {"a", "https://github.com/kelto", nullptr, "github.com"},
        {"b", "https://docs.example/a", "GitHub guide", "docs.example"},
        {"c", "https://docs.example/b", nullptr, "docs.example"},
    };
    for (std::size_t i = 0; i < std::size(segments); ++i) {
        const auto& s = segments[i];
        // Durations are a = 800, b = 290 and c = 280, so github.com (800) comes before
        // docs.example (570).
        addSegment(s.id, "browser", calendar.date(2024, 5, 14, 8) + i * 900.0, i == 0 ? 800 : 300 - i * 10.0,
                   ContextType::url, s.value, s.title ? std::optional<std::string>(s.title) : std::nullopt,
                   s.domain);
    }
    AppDetailModel model(*database, {"browser", "Browser", 900}, 900, {Period::day, now}, "",
                         environment());
    settle(model);
    const auto shown = [&] {
        std::vector<ContextGroup> groups;
        for (const auto& g : model.state().groups) groups.push_back(g.group);
        return keysAndItems(groups);
    };
    const std::vector<std::string> everything = {"github.com: https://github.com/kelto",
                                                 "docs.example: https://docs.example/a https://docs.example/b"};
    ASSERT_EQ(shown(), everything);
    const struct {
        std::vector<std::string> typed;
        std::vector<std::string> shown;
    } cases[] = {
        // A key hit keeps the group whole, an item hit only its items.
        {{"g", "gi", "GITHUB"}, {"github.com: https://github.com/kelto", "docs.example: https://docs.example/a"}},
        {{"github", "nothing"}, {}},
        // Cleared: the whole breakdown at once; the filter still running is never shown.
        {{"docs", ""}, everything},
        {{"", "DOCS.EX"}, {"docs.example: https://docs.example/a https://docs.example/b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.back());
        // All texts are set without waiting between them. Only the last one's result may show, and
        // results of earlier texts are dropped.
        for (const auto& text : c.typed) model.setSearch(text);
        filtered(model, c.typed.back());
        EXPECT_EQ(model.state().search, c.typed.back());
        EXPECT_EQ(shown(), c.shown);
    }
}

}  // namespace
}  // namespace kelto
