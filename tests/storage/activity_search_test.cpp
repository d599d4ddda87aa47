#include <gtest/gtest.h>

#include "activity_fixture.h"
#include "storage/activity_search.h"

namespace kelto {
namespace {

using testing::FileDatabase;
using testing::segment;
using testing::titled;

// 2024-03-10 00:00 UTC.
constexpr double kMarch10 = 1710028800;
constexpr double kDay = 86400;

class ActivitySearchTest : public ::testing::Test {
protected:
    std::vector<SearchResult> search(std::string_view text, std::int64_t limit = 300) {
        return database.read(
            [&](db::Connection& db) { return ActivitySearch::search(db, text, limit); });
    }
    std::vector<std::string> titles(std::string_view text) {
        std::vector<std::string> out;
        for (const auto& r : search(text)) out.push_back(r.title.value_or("-"));
        std::sort(out.begin(), out.end());
        return out;
    }

    FileDatabase database;
};

TEST_F(ActivitySearchTest, BlankTextRunsNoStatement) {
    // A connection without tables: any statement would fail.
    SQLite::Database empty(":memory:", SQLite::OPEN_READWRITE);
    for (const char* text : {"", "   ", " \n\t\r\n ", "\u2028\u00a0"}) {
        EXPECT_TRUE(ActivitySearch::search(empty, text, 300).empty());
    }
    EXPECT_THROW(ActivitySearch::search(empty, "x", 300), SQLite::Exception);
}

TEST_F(ActivitySearchTest, WildcardsAndTheBackslashMatchThemselves) {
    database.insert({titled("1", "com.a", kMarch10, 1, "load 12%"),
                     titled("2", "com.a", kMarch10 + 1, 1, "load 123"),
                     titled("3", "com.a", kMarch10 + 2, 1, "a_b"),
                     titled("4", "com.a", kMarch10 + 3, 1, "axb"),
                     titled("5", "com.a", kMarch10 + 4, 1, "C:\\Users"),
                     titled("6", "com.a", kMarch10 + 5, 1, "C:Users")});
    EXPECT_EQ(titles("12%"), std::vector<std::string>{"load 12%"});
    EXPECT_EQ(titles("%"), std::vector<std::string>{"load 12%"});
    EXPECT_EQ(titles("a_b"), std::vector<std::string>{"a_b"});
    EXPECT_EQ(titles("_"), std::vector<std::string>{"a_b"});
    EXPECT_EQ(titles(":\\U"), std::vector<std::string>{"C:\\Users"});
    EXPECT_EQ(titles("\\"), std::vector<std::string>{"C:\\Users"});
    EXPECT_EQ(titles("  a_b \n"), std::vector<std::string>{"a_b"});
    EXPECT_EQ(ActivitySearch::escapeLike("a\\%_b"), "a\\\\\\%\\_b");
}

TEST_F(ActivitySearchTest, LetterCaseIsIgnoredForAsciiOnly) {
    database.insert({titled("1", "com.apple.Safari", kMarch10, 1, std::nullopt),
                     titled("2", "com.b", kMarch10 + 1, 1, "CAFÉ")});
    database.exec(
        "INSERT INTO app (id, name, first_seen, last_seen, device_id, created_at, "
        "updated_hlc) VALUES ('com.apple.Safari', 'Safari', 0, 0, 'd', 0, '')");
    auto rows = search("safari");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].appName, "Safari");
    EXPECT_EQ(rows[0].id(), "2024-03-10|com.apple.Safari|");
    EXPECT_EQ(rows[0].label(), "Safari");
    EXPECT_EQ(search("caf").size(), 1u);
    EXPECT_TRUE(search("café").empty());
    EXPECT_EQ(search("CAFÉ").size(), 1u);
}

TEST_F(ActivitySearchTest, OneRowPerLocalDayAppAndContext) {
    auto visit = [](std::string id, double start, double seconds, std::string title) {
        auto s = segment(std::move(id), "com.browser", start, seconds);
        s.contextValue = "https://example.com/page";
        s.windowTitle = std::move(title);
        return s;
    };
    // Started 23:50 local (+01:00) on the 10th, so it counts there, whole.
    auto lateNight = visit("late", kMarch10 + 22 * 3600 + 50 * 60, 1200, "Late");
    lateNight.tzOffset = 3600;
    auto tomb = visit("tomb", kMarch10 + 100, 999, "Gone");
    tomb.deleted = true;
    auto file = segment("file", "com.editor", kMarch10 + 500, 5);
    file.contextType = ContextType::file;
    file.contextValue = "~/notes/example.md";
    file.windowTitle = "example.md";
    database.insert({visit("a", kMarch10 + 3600, 60, "First"),
                     visit("b", kMarch10 + 7200, 30, "Second"),
                     visit("c", kMarch10 + kDay + 60, 10, "Next day"), lateNight, tomb, file});

    auto rows = search("example");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].day, "2024-03-11");
    EXPECT_EQ(rows[0].seconds, 10);
    EXPECT_EQ(rows[1].day, "2024-03-10");
    EXPECT_EQ(rows[1].seconds, 60 + 30 + 1200);
    EXPECT_EQ(rows[1].title, "First");  // of the earliest segment
    EXPECT_EQ(secondsSince1970(rows[1].firstStart), kMarch10 + 3600);
    EXPECT_EQ(rows[1].type, ContextType::url);
    EXPECT_EQ(rows[1].label(), "https://example.com/page");
    EXPECT_EQ(rows[1].id(), "2024-03-10|com.browser|https://example.com/page");
    EXPECT_EQ(rows[2].label(), "example.md");
    EXPECT_EQ(rows[2].seconds, 5);
    EXPECT_TRUE(search("Gone").empty());
}

TEST_F(ActivitySearchTest, TheLimitKeepsTheFirstRowsInOrder) {
    std::vector<ActivitySegment> segments;
    for (int i = 0; i < 310; ++i) {
        segments.push_back(titled("s" + std::to_string(i), "com.a", kMarch10 + i * 10.0, 1 + i,
                                  "match " + std::to_string(i)));
    }
    database.insert(segments);
    auto rows = search("match");
    ASSERT_EQ(rows.size(), 300u);
    EXPECT_EQ(rows.front().title, "match 309");
    EXPECT_EQ(rows.back().title, "match 10");
    EXPECT_EQ(search("match", 5).size(), 5u);
}

TEST_F(ActivitySearchTest, AnOverlongTextIsAClearError) {
    database.insert({titled("1", "com.a", kMarch10, 1, "x")});
    try {
        search(std::string(60000, 'x'));
        FAIL() << "expected an error";
    } catch (const SQLite::Exception& e) {
        EXPECT_NE(std::string(e.what()).find("LIKE or GLOB pattern too complex"), std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace kelto
