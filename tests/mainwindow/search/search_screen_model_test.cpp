/*
 * Tests SearchScreenModel, which takes a search function and an environment. It debounces query
 * changes, runs the search off the main thread and publishes a state of results, content kind,
 * searching flag, clear button and limit notice. The fixture's counted() wraps the database's
 * ActivitySearch and records how often and when it runs, while other tests pass plain lambdas to
 * control timing, results and failures. The static helpers that group results by day, format day
 * headings and decide what is blank are checked without a model.
 */
#include "mainwindow/search/search_screen_model.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "mainwindow/screen_database.h"
#include "storage/activity_search.h"
#include "support/log_capture.h"

namespace kelto {
namespace {

using testing::ScreenDatabase;
using Content = SearchScreenModel::Content;

// A one-minute title hit of a fixed app on the given day.
SearchResult hit(std::string day, std::string value, double seconds = 60) {
    SearchResult r;
    r.day = std::move(day);
    r.appID = "app";
    r.appName = "App";
    r.type = ContextType::title;
    r.value = std::move(value);
    r.seconds = seconds;
    return r;
}

// Waits up to five seconds for the search in flight to finish.
bool settled(const SearchScreenModel& model) {
    return QTest::qWaitFor([&] { return !model.state().isSearching; }, 5000);
}

class SearchScreenModelTest : public ScreenDatabase {
protected:
    // The database's search, counted.
    SearchScreenModel::Search counted() {
        // reads and sinceLastKey are atomic because this runs off the test's thread; sinceLastKey
        // keeps the time since the last typed.start() at the moment the read began.
        return [this](const std::string& query) {
            ++reads;
            readQueries.push_back(query);
            sinceLastKey = typed.elapsed();
            return database->pool().read([&](db::Connection& c) {
                return ActivitySearch::search(c, query, SearchScreenModel::kLimit);
            });
        };
    }

    std::atomic<int> reads = 0;
    std::vector<std::string> readQueries;
    std::atomic<qint64> sinceLastKey = -1;
    QElapsedTimer typed;
};

TEST_F(SearchScreenModelTest, QuickKeystrokesRunOneReadAfterThePauseFollowingTheLast) {
    addSegment("s1", "editor", calendar.date(2024, 5, 13, 9), 600, ContextType::title,
               "Quarterly report");
    SearchScreenModel model(counted(), environment());
    typed.start();
    model.setQuery("r");
    model.setQuery("re");
    // Restarting the timer at the last keystroke makes sinceLastKey measure from that key, not
    // from the first.
    typed.start();
    model.setQuery("rep");
    // The model reports searching and results content at once, before any read has run.
    EXPECT_TRUE(model.state().isSearching);
    EXPECT_EQ(model.state().content, Content::results);
    ASSERT_TRUE(settled(model));

    EXPECT_EQ(reads, 1);
    EXPECT_EQ(readQueries, std::vector<std::string>{"rep"});
    // The single read began no sooner than the pause after the last key.
    EXPECT_GE(sinceLastKey, SearchScreenModel::kPauseMilliseconds);
    ASSERT_EQ(model.state().results.size(), 1u);
    EXPECT_EQ(model.state().results[0].value, "Quarterly report");
}

// Texts with SQL and LIKE meaning, an overlong paste, blanks and joined emoji: matched
// literally, never an error shown, and blanks read nothing.
TEST_F(SearchScreenModelTest, AwkwardTextsMatchLiterally) {
    addSegment("pct", "editor", calendar.date(2024, 5, 13, 9), 60, ContextType::title, "100% done");
    addSegment("und", "editor", calendar.date(2024, 5, 13, 10), 60, ContextType::title, "a_b.txt");
    addSegment("bsl", "editor", calendar.date(2024, 5, 13, 11), 60, ContextType::title, "C:\\temp");
    addSegment("quo", "editor", calendar.date(2024, 5, 13, 12), 60, ContextType::title, "it's");
    addSegment("emo", "chat", calendar.date(2024, 5, 13, 13), 60, ContextType::title,
               "Team \U0001F469\u200D\U0001F4BB standup");
    addSegment("tab", "editor", calendar.date(2024, 5, 13, 14), 60, ContextType::title, "plain");
    const struct {
        std::string query;
        std::vector<std::string> values;
        Content content;
        int reads;
    } cases[] = {
        {"%", {"100% done"}, Content::results, 1},
        {"_", {"a_b.txt"}, Content::results, 1},
        {"\\", {"C:\\temp"}, Content::results, 1},
        {"' OR 1=1 --", {}, Content::noResults, 1},
        {"\U0001F469\u200D\U0001F4BB", {"Team \U0001F469\u200D\U0001F4BB standup"},
         Content::results, 1},
        // Longer than the database takes as a pattern: the failure reads as no hits.
        {std::string(60000, 'x'), {}, Content::noResults, 1},
        {"\t\t", {}, Content::prompt, 0},
        {"   ", {}, Content::prompt, 0},
    };
    // Each case gets a fresh model, so no earlier query or pending debounce carries over.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query.substr(0, 20));
        reads = 0;
        SearchScreenModel model(counted(), environment());
        model.setQuery(c.query);
        ASSERT_TRUE(settled(model));
        // Pool work still running once the state has settled is finished before reads is checked.
        pool.settle();
        std::vector<std::string> values;
        for (const auto& r : model.state().results) values.push_back(r.value.value_or(""));
        EXPECT_EQ(values, c.values);
        EXPECT_EQ(model.state().content, c.content);
        EXPECT_EQ(reads, c.reads);
        // The clear button shows for any typed text, blanks included.
        EXPECT_TRUE(model.state().showsClear);
    }
}

TEST_F(SearchScreenModelTest, ALateAnswerOfAnOlderTextIsDropped) {
    // The gate holds the search for "old" until "new" has been set, so its answer arrives late.
    std::promise<void> gate;
    auto open = gate.get_future().share();
    std::atomic<bool> oldStarted = false;
    SearchScreenModel model(
        [open, &oldStarted](const std::string& query) {
            if (query == "old") {
                oldStarted = true;
                open.wait();
            }
            return std::vector<SearchResult>{hit("2024-05-13", query)};
        },
        environment());
    std::vector<std::vector<SearchResult>> shown;
    // Every published result list is recorded, to prove "old" never appeared, not even briefly.
    QObject::connect(&model, &SearchScreenModel::changed,
                     [&] { shown.push_back(model.state().results); });

    model.setQuery("old");
    ASSERT_TRUE(QTest::qWaitFor([&] { return oldStarted.load(); }, 5000));
    model.setQuery("new");
    gate.set_value();
    ASSERT_TRUE(settled(model));
    pool.settle();

    ASSERT_EQ(model.state().results.size(), 1u);
    EXPECT_EQ(model.state().results[0].value, "new");
    for (const auto& results : shown) {
        for (const auto& r : results) EXPECT_NE(r.value, "old");
    }
}

TEST_F(SearchScreenModelTest, AFailedReadShowsNoResultsAndIsLogged) {
    bool fail = false;
    SearchScreenModel model(
        [&fail](const std::string& query) -> std::vector<SearchResult> {
            // The thrown message is the text the log must contain.
            if (fail) throw std::runtime_error("database disk image is malformed");
            return {hit("2024-05-13", query)};
        },
        environment());
    model.setQuery("first");
    ASSERT_TRUE(settled(model));
    ASSERT_EQ(model.state().results.size(), 1u);

    testing::LogCapture log("database");
    fail = true;
    model.setQuery("second");
    EXPECT_EQ(model.state().results.size(), 1u) << "the old hits stay while the new search runs";
    ASSERT_TRUE(settled(model));
    EXPECT_TRUE(model.state().results.empty());
    EXPECT_EQ(model.state().content, Content::noResults);
    EXPECT_EQ(log.occurrences("database disk image is malformed"), 1);
}

TEST_F(SearchScreenModelTest, ClearingEmptiesTheHitsAtOnce) {
    SearchScreenModel model(
        [](const std::string& query) { return std::vector<SearchResult>{hit("2024-05-13", query)}; },
        environment());
    model.setQuery("abc");
    ASSERT_TRUE(settled(model));
    model.setQuery("abcd");
    // clear comes while the debounce for "abcd" is still pending and resets the state at once,
    // without waiting for it.
    model.clear();
    EXPECT_FALSE(model.state().isSearching);
    EXPECT_TRUE(model.state().results.empty());
    EXPECT_EQ(model.state().content, Content::prompt);
    EXPECT_FALSE(model.state().showsClear);
}

TEST_F(SearchScreenModelTest, TheNoticeShowsFromTheLimitOn) {
    // 299 hits and exactly kLimit hits; the notice appears only from kLimit on.
    for (std::int64_t count : {std::int64_t{299}, SearchScreenModel::kLimit}) {
        SCOPED_TRACE(count);
        SearchScreenModel model(
            [count](const std::string&) {
                std::vector<SearchResult> hits;
                for (std::int64_t i = 0; i < count; ++i) hits.push_back(hit("2024-05-13", std::to_string(i)));
                return hits;
            },
            environment());
        model.setQuery("x");
        ASSERT_TRUE(settled(model));
        EXPECT_EQ(model.state().showsLimitNotice, count >= SearchScreenModel::kLimit);
    }
}

TEST(SearchScreenModelRules, GroupsByDayNewestFirstKeepingTheSearchOrder) {
    const std::vector<SearchResult> results = {hit("2024-05-14", "a", 90), hit("2024-05-14", "b", 30),
                                               hit("2024-05-12", "c"), hit("2024-05-13", "d", 50),
                                               hit("2024-05-13", "e", 10)};
    // Groups by day key, newest first; within a day the input order holds, so d comes before e.
    const auto groups = SearchScreenModel::grouped(results, Calendar("Europe/Berlin", "en_US"));
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].day, "2024-05-14");
    EXPECT_EQ(groups[0].heading, "Tuesday, May 14, 2024");
    EXPECT_EQ(groups[1].day, "2024-05-13");
    EXPECT_EQ(groups[2].day, "2024-05-12");
    ASSERT_EQ(groups[1].items.size(), 2u);
    EXPECT_EQ(groups[1].items[0].value, "d");
    EXPECT_EQ(groups[1].items[1].value, "e");
}

TEST(SearchScreenModelRules, HeadingsAreFullDatesOrTheKeyAsStored) {
    const struct {
        std::string day;
        std::string locale;
        QString heading;
    } cases[] = {
        {"2024-05-14", "en_US", "Tuesday, May 14, 2024"},
        {"2024-03-31", "de_DE", "Sonntag, 31. M\u00e4rz 2024"},
        {"2024-02-30", "en_US", "2024-02-30"},
        {"2024-5-14", "en_US", "2024-5-14"},
        {"yesterday!", "en_US", "yesterday!"},
        {"", "en_US", ""},
    };
    // Valid keys become full dates in the locale; an impossible date, an unpadded key, other text
    // and the empty key come back unchanged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        EXPECT_EQ(SearchScreenModel::heading(c.day, Calendar("Europe/Berlin", c.locale)), c.heading);
    }
}

TEST(SearchScreenModelRules, OnlySpacesAndTabsCountAsBlank) {
    EXPECT_TRUE(SearchScreenModel::isBlank(""));
    // A no-break space counts as blank along with spaces and tabs, while a newline does not.
    EXPECT_TRUE(SearchScreenModel::isBlank(" \t \u00a0"));
    EXPECT_FALSE(SearchScreenModel::isBlank("\n"));
    EXPECT_FALSE(SearchScreenModel::isBlank(" a "));
}

}  // namespace
}  // namespace kelto
