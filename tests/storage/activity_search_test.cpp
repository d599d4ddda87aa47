#include <gtest/gtest.h>

#include <algorithm>
#include <random>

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

// The statement matches app names once per app and skips a title equal to the context value;
// the plain form below, which joins and matches every row, must give the same rows.
TEST_F(ActivitySearchTest, TheCheaperRowTestFindsTheSameRows) {
    const std::string plain =
        "SELECT " + std::string(Rollups::dayExpression) +
        " AS day, MIN(s.started_at) AS first_start, s.app_id,\n"
        "       COALESCE(a.name, s.app_id) AS app_name, s.context_type, s.context_value, "
        "s.window_title,\n"
        "       SUM(s.ended_at - s.started_at) AS seconds\n"
        "FROM activity_segment s\n"
        "LEFT JOIN app a ON a.id = s.app_id\n"
        "WHERE s.deleted = 0\n"
        "  AND (s.context_value LIKE :p ESCAPE '\\' OR s.window_title LIKE :p ESCAPE '\\'\n"
        "       OR COALESCE(a.name, s.app_id) LIKE :p ESCAPE '\\')\n"
        "GROUP BY day, s.app_id, COALESCE(s.context_value, s.window_title, '')\n"
        "ORDER BY day DESC, seconds DESC\n"
        "LIMIT :limit";
    database.exec(
        "INSERT INTO app (id, name, first_seen, last_seen, device_id, created_at, updated_hlc, "
        "deleted) VALUES ('com.one', 'Mail 100%', 0, 0, 'd', 0, '', 0), "
        "('com.two', 'Zed_Edit', 0, 0, 'd', 0, '', 0), ('com.gone', 'Old Q', 0, 0, 'd', 0, '', 1)");
    const char* apps[] = {"com.one", "com.two", "com.gone", "org.rowless", "net.q_x"};
    const char* texts[] = {"Inbox", "100% done", "a_b", "C:\\tmp", "q", "Quarterly", "mail"};
    std::mt19937_64 random(3);
    std::vector<ActivitySegment> segments;
    for (int i = 0; i < 400; ++i) {
        auto s = segment("s" + std::to_string(i), apps[random() % 5],
                         kMarch10 + static_cast<double>(random() % (4 * 86400)),
                         static_cast<double>(random() % 500));
        auto pick = [&]() -> std::optional<std::string> {
            if (random() % 5 == 0) return std::nullopt;
            return std::string(texts[random() % 7]) + " " + std::to_string(random() % 3);
        };
        s.contextValue = pick();
        s.windowTitle = random() % 3 == 0 ? s.contextValue : pick();
        s.deleted = random() % 15 == 0;
        segments.push_back(s);
    }
    database.insert(segments);

    auto key = [](const SearchResult& r) { return r.id() + "|" + std::to_string(r.seconds); };
    for (const char* query :
         {"a",   "e",    "q",    "Q",   "%",   "_",   "\\",   "0",   "1",   "com",     "rowless",
          "one", "Mail", "100%", "Zed", "d_E", "Old", "gone", "q_x", "tmp", "Inbox 2", "nothing"}) {
        database.read([&](db::Connection& db) {
            std::vector<std::string> expected, got;
            auto st = db::prepare(
                db, plain,
                db::NamedArguments{{":p", "%" + ActivitySearch::escapeLike(query) + "%"},
                                   {":limit", std::int64_t{100000}}});
            while (st.executeStep()) {
                expected.push_back(st.getColumn("day").getString() + "|" +
                                   st.getColumn("app_id").getString() + "|" +
                                   (st.getColumn("context_value").isNull()
                                        ? (st.getColumn("window_title").isNull()
                                               ? std::string()
                                               : st.getColumn("window_title").getString())
                                        : st.getColumn("context_value").getString()) +
                                   "|" + std::to_string(st.getColumn("seconds").getDouble()));
            }
            for (const auto& r : ActivitySearch::search(db, query, 100000)) got.push_back(key(r));
            std::sort(expected.begin(), expected.end());
            std::sort(got.begin(), got.end());
            EXPECT_EQ(got, expected) << query;
        });
    }
}

// Stores a segment's bytes exactly as given, whatever the record coding would make of them.
void storeRaw(db::Connection& db, const std::string& id, const std::string& app, double start,
              double seconds, std::int64_t offset, const std::optional<std::string>& value,
              const std::optional<std::string>& title, bool deleted) {
    db::execute(db,
                "INSERT INTO activity_segment (id, app_id, started_at, ended_at, tz_offset, "
                "context_type, context_value, window_title, device_id, created_at, updated_hlc, "
                "deleted) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'dev', 0, '', ?)",
                id, app, start, start + seconds, offset,
                value ? std::optional<std::string>("url") : std::nullopt, value, title, deleted);
}

// search() gives the rows of scan() for each text, at limits of 1, 40 and 300 rows.
void expectRowsOfTheScan(FileDatabase& database, std::initializer_list<const char*> texts) {
    database.read([&](db::Connection& db) {
        for (const char* text : texts) {
            for (std::int64_t limit : {1, 40, 300}) {
                EXPECT_EQ(ActivitySearch::search(db, text, limit),
                          ActivitySearch::scan(db, text, limit))
                    << text << ", limit " << limit;
            }
        }
    });
}

// The texts LIKE and the trigram index could read differently.
const std::vector<std::string> kHostileTexts = {
    "Load 100% done",
    "a_b_c snake_case",
    "C:\\Users\\me\\notes",
    "it's \"quoted\" text",
    "Cafe\u0301 menu",
    "CAF\u00c9 Menu",
    "\u05e9\u05dc\u05d5\u05dd report \u05e2\u05d5\u05dc\u05dd",
    "\u202eevil\u202c name",
    std::string("bad \xc3\x28 utf8 \xff\xfe end"),
    std::string("lone \x80\x80 bytes \xed\xa0\x80 surrogate"),
    std::string("nul\0hidden text", 15),
    std::string(6000, 'y') + " needle " + std::string(3000, 'z'),
    "Quarterly forecast review",
    // A phrase, and near misses that hold its words, or every trigram a search of it asks the
    // index for, apart (in one text, or split between value and title).
    "contract research",
    "Subcontract RESEARCHER",
    "contract  research",
    "research contract",
    "contract review",
    "research notes",
    "contract-research",
    "https://github.com/kelto/issues",
    "\u65e5\u672c\u8a9e\u306e\u30bf\u30a4\u30c8\u30eb",
    "x",
    "\u00e9",
    // Short texts, and rare characters last: only a tail row starts a trigram with them.
    "\u00c9",
    "ab",
    "\u65e5\u672c",
    "Stra\u00dfe \u0416",
    "\u212a kelvin \u0130",
    "\u03a3\u03bf\u03c6\u03bf\u03c2",
    "price \u20ac",
};

// Every search of these texts must give the rows of scan(), in its order: over hostile texts,
// ties of start and length, deleted ones, and apps with and without rows.
TEST_F(ActivitySearchTest, TheIndexAndNewestFirstReadingGiveTheRowsOfTheScan) {
    database.exec(
        "INSERT INTO app (id, name, first_seen, last_seen, device_id, created_at, updated_hlc, "
        "deleted) VALUES ('com.mail', 'Mail 100%', 0, 0, 'd', 0, '', 0), "
        "('com.code', 'Code_Edit', 0, 0, 'd', 0, '', 0), ('com.old', 'Old Q', 0, 0, 'd', 0, '', 1)");
    const char* apps[] = {"com.mail", "com.code", "com.old", "org.rowless", "net.q_x\xff"};
    std::mt19937_64 random(7);
    database->writer().write([&](db::Connection& db) {
        for (int i = 0; i < 800; ++i) {
            // Starts on whole minutes over 40 days, so that some share their start and length.
            const double start = kMarch10 + static_cast<double>(random() % (40 * 24 * 60)) * 60;
            const double seconds = static_cast<double>(random() % 4) * 30;
            const std::int64_t offset = (static_cast<std::int64_t>(random() % 53) - 24) * 1800;
            auto pick = [&]() -> std::optional<std::string> {
                if (random() % 6 == 0) return std::nullopt;
                const auto& text = kHostileTexts[random() % kHostileTexts.size()];
                if (random() % 3 == 0) return text;
                return text + " " + std::to_string(random() % 3);
            };
            auto value = pick();
            auto title = random() % 3 == 0 ? value : pick();
            storeRaw(db, "s" + std::to_string(i), apps[random() % 5], start, seconds, offset,
                     value, title, random() % 12 == 0);
        }
        // Groups whose segments share their start: which one's title shows, and the sum of
        // their fractional lengths, depend on the order in which they are read.
        for (int k = 0; k < 40; ++k) {
            const double start = kMarch10 + k * 22 * 3600.0 + 0.37 * k;
            const std::string value = "https://tie.example/" + std::to_string(k);
            int n = 0;
            for (double seconds : {0.7, 0.1, 0.2, 1e-7 * k}) {
                storeRaw(db, "tie" + std::to_string(k) + "-" + std::to_string(n), "com.code", start,
                         seconds, 0, value, "tie " + std::to_string(n), false);
                ++n;
            }
        }
    });
    const std::vector<std::string> queries = {
        "e", "E", "%", "_", "\\", "'", "\"", "\"quoted\"", "0", "1 ", "ab", "100%", "a_b", "b_c",
        "s\\me", "e\u0301", "cafe", "CAFE", "caf\u00e9", "\u00c9 m", "\u05e9\u05dc\u05d5\u05dd",
        "\u202e", "\u202eevil", std::string("\xc3\x28"), std::string("\xff"), std::string("\xff\xfe end"),
        std::string("\x80\x80 b"), std::string("\xed\xa0\x80 s"), "\xef\xbf\xbd", "hidden",
        std::string("nul\0hid", 7), "nul", "yyy", "needle", std::string(400, 'y'), "QUARTERLY",
        "forecast review", "contract research", "CONTRACT Research", "contract  research",
        "act res", "t r", "ct review", "contract re", "h contract", "github.com/", "GITHUB", "\u65e5\u672c", "\u65e5\u672c\u8a9e", "x", "mail",
        "Mail 1", "code_", "old q", "rowless", "q_x", "com.", "nothing at all", "tie", "tie 2", "ti",
        // One or two characters, rare ones and ones only at the end of a text.
        "\u00c9", "\u00e9", "\u00c9M", "\u0416", "\u0436", "\u00df", "SS", "\u212a", "k", "K",
        "\u0130", "i", "\u03c2", "\u03c3", "\u03a3", "\u20ac", "e \u20ac", "\u672c", "\u8a9e\u306e",
        "\u30eb", "\u30bf\u30a4", "\u65e5\u672c", "AB", "b ", "qz", "\u05dd", "ld", "d\u202c",
        std::string("\xed\xa0"), std::string("\xff")};
    auto compareAll = [&](const std::string& stage) {
        database.read([&](db::Connection& db) {
            for (const auto& query : queries) {
                for (std::int64_t limit : {1, 7, 300}) {
                    EXPECT_EQ(ActivitySearch::search(db, query, limit),
                              ActivitySearch::scan(db, query, limit))
                        << stage << ": \"" << query << "\", limit " << limit;
                }
            }
        });
    };
    compareAll("offsets within a day");
    // An offset far beyond any zone puts an old segment on the newest day.
    database->writer().write([&](db::Connection& db) {
        storeRaw(db, "far", "com.code", kMarch10, 60, 100 * std::int64_t{86400}, "every letter e",
                 std::nullopt, false);
    });
    compareAll("one offset of 100 days");
    EXPECT_EQ(search("every letter", 1).at(0).day, "2024-06-18");
}

// A text in thousands of segments is read newest first, each window only through the index's
// candidates and the segments of apps whose name matches: still the rows of scan(), also when
// segments were stored out of the order of their starts.
TEST_F(ActivitySearchTest, ACommonTextReadInWindowsOfCandidatesGivesTheRowsOfTheScan) {
    database.exec(
        "INSERT INTO app (id, name, first_seen, last_seen, device_id, created_at, updated_hlc, "
        "deleted) VALUES ('com.review', 'Review Desk', 0, 0, 'd', 0, '', 0), "
        "('com.mail', 'Mail', 0, 0, 'd', 0, '', 0)");
    const char* apps[] = {"com.review", "com.mail", "org.rowless.review"};
    const char* texts[] = {"code review notes", "Review: budget", "inbox", "weekly plan"};
    std::mt19937_64 random(11);
    database->writer().write([&](db::Connection& db) {
        for (int i = 0; i < 3000; ++i) {
            const double start = kMarch10 + static_cast<double>(random() % (90 * 24 * 60)) * 60;
            auto text = [&]() -> std::optional<std::string> {
                const auto pick = random() % 10;
                if (pick == 9) return std::nullopt;
                return std::string(texts[pick < 6 ? pick % 2 : 2 + pick % 2]) + " " +
                       std::to_string(random() % 4);
            };
            storeRaw(db, "c" + std::to_string(i), apps[random() % 3], start,
                     static_cast<double>(random() % 600), 3600, text(), text(),
                     random() % 20 == 0);
        }
    });
    expectRowsOfTheScan(database, {"review", "Review Desk", "rowless.rev", "notes 2", "budget"});
}

// Texts common long ago and rare lately, of one, two and more characters, are read through the
// index's candidates in windows back to the first segment: the rows of scan().
TEST_F(ActivitySearchTest, ATextCommonOnlyLongAgoGivesTheRowsOfTheScan) {
    std::mt19937_64 random(5);
    database->writer().write([&](db::Connection& db) {
        // Two years, one segment about every six hours; the first 2 400 hold the old texts.
        for (int i = 0; i < 2900; ++i) {
            const double start = kMarch10 + i * 21600.0 + static_cast<double>(random() % 3600);
            const bool old = i < 2400 || i % 200 == 0;
            const std::string value =
                old ? "\u65e5\u672c archived plan " + std::to_string(i % 5) + " \u20ac"
                    : "weekly notes " + std::to_string(i % 7);
            storeRaw(db, "o" + std::to_string(i), "com.app", start,
                     static_cast<double>(random() % 900), 3600, value,
                     random() % 2 == 0 ? std::optional<std::string>("Q") : std::nullopt,
                     random() % 30 == 0);
        }
    });
    expectRowsOfTheScan(database, {"archived plan", "plan 3", "\u65e5\u672c", "\u672c", "\u20ac",
                                   "q", "3 \u20ac", "notes"});
}

// A text common in the oldest quarter of the segments is read from the window's first rowid on,
// found from the segments before the window: a late segment with the text stored before all
// others is still among the rows.
TEST_F(ActivitySearchTest, ATextCommonInTheOldestQuarterGivesTheRowsOfTheScan) {
    std::mt19937_64 random(7);
    database->writer().write([&](db::Connection& db) {
        storeRaw(db, "late", "com.app", kMarch10 + 9000 * 3600.0, 600, 3600, "late archived plan 3",
                 std::nullopt, false);
        for (int i = 0; i < 9100; ++i) {
            const double start = kMarch10 + i * 3600.0 + static_cast<double>(random() % 600);
            const std::string value = i < 2100 ? "archived plan " + std::to_string(i % 5)
                                               : "weekly notes " + std::to_string(i % 7);
            storeRaw(db, "q" + std::to_string(i), "com.app", start,
                     static_cast<double>(random() % 900), 3600, value, std::nullopt,
                     random() % 30 == 0);
        }
    });
    expectRowsOfTheScan(database, {"archived plan", "plan 3"});
}

// The window's first rowid, found from the segments before it, holds for segments stored out of
// the order of their starts and for erased segments' gaps among the rowids before it: a late
// segment stored amid the old ones, after a few gaps, in the first gap past those looked up or
// after more, and old segments stored out of order, leave the rows of scan().
TEST(ActivitySearchGaps, AWindowsFirstRowidFromTheSegmentsBeforeItGivesTheRowsOfTheScan) {
    struct Case {
        const char* name;
        int at;          // a late segment with the text is stored after this many old ones
        int gapsBefore;  // erased segments before `at`, one in every five
        bool shuffled;   // the old segments stored out of the order of their starts, a little
    };
    const Case cases[] = {
        {"late segment after a few gaps", 1000, 5, false},
        // Sixteen gaps are looked up; the late segment's own gap is the next.
        {"late segment in the first gap not looked up", 1000, 16, false},
        {"late segment after many gaps", 1000, 60, false},
        {"late segment, old ones out of order", 600, 3, true},
    };
    for (const auto& c : cases) {
        FileDatabase database;
        std::mt19937_64 random(13);
        std::vector<int> order(9100);
        for (int i = 0; i < 9100; ++i) order[i] = i;
        if (c.shuffled) {
            for (int block = 0; block < 1800; block += 10) {
                std::shuffle(order.begin() + block, order.begin() + block + 10, random);
            }
        }
        database->writer().write([&](db::Connection& db) {
            for (int k = 0; k < 9100; ++k) {
                if (k == c.at) {
                    storeRaw(db, "late", "com.app", kMarch10 + 9099 * 3600.0, 600, 3600,
                             "late archived plan 3", std::nullopt, false);
                }
                const int i = order[k];
                const double start = kMarch10 + i * 3600.0 + static_cast<double>(random() % 600);
                const std::string value = i < 2400 ? "archived plan " + std::to_string(i % 5)
                                                   : "weekly notes " + std::to_string(i % 7);
                storeRaw(db, "q" + std::to_string(k), "com.app", start,
                         static_cast<double>(random() % 900), 3600, value, std::nullopt,
                         random() % 30 == 0);
            }
            for (int g = 0; g < c.gapsBefore; ++g) {
                db::execute(db, "DELETE FROM activity_segment WHERE id = ?",
                            "q" + std::to_string(c.at - 5 * (g + 1)));
            }
        });
        SCOPED_TRACE(c.name);
        expectRowsOfTheScan(database, {"archived plan", "plan 3"});
    }
}

// A window widened from one that held a late segment stored before all others keeps that
// segment's rowid as its lower bound, though every segment the wider window adds was stored after
// it: the newest day's row is still among the rows once the windows fill the page.
TEST_F(ActivitySearchTest, AWiderWindowKeepsALateSegmentStoredFirst) {
    database->writer().write([&](db::Connection& db) {
        storeRaw(db, "late", "com.app", kMarch10 + 124 * kDay + 3600, 600, 3600,
                 "late code review", std::nullopt, false);
        // 125 days of one context a day, stored in the order of their starts: a row a day.
        for (int i = 0; i < 3000; ++i) {
            storeRaw(db, "w" + std::to_string(i), "com.app", kMarch10 + i * 3600.0, 600, 3600,
                     "code review " + std::to_string(i / 24), std::nullopt, false);
        }
    });
    expectRowsOfTheScan(database, {"review", "code review"});
    const auto rows = search("review", 40);
    ASSERT_EQ(rows.size(), 40u);
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                            [](const SearchResult& r) { return r.value == "late code review"; }));
}

// A text with a few thousand candidates and few rows lately lists its candidates up to 2 000
// first, then goes on from the last one listed when the windows ask for more: the rows of all of
// them, also for a short text named by tail rows alone (whose rowids are the segments' negated).
TEST_F(ActivitySearchTest, CandidatesListedInTwoStepsGiveTheRowsOfTheScan) {
    database->writer().write([&](db::Connection& db) {
        // 60 days of 400 segments; every eighth holds the text, one context a day.
        for (int i = 0; i < 24000; ++i) {
            const int day = i / 400;
            const std::string value = i % 8 == 0
                                          ? "rare phrase " + std::to_string(day) + " \u20ac"
                                          : "other work " + std::to_string(i % 50);
            storeRaw(db, "t" + std::to_string(i), "com.app", kMarch10 + i * 216.0, 200, 3600,
                     value, std::nullopt, false);
        }
    });
    expectRowsOfTheScan(database, {"rare phrase", "\u20ac", "phrase 3"});
    // Each day's context also takes the first local hour of the next day.
    EXPECT_EQ(search("rare phrase").size(), 120u);
}

// More candidates than the search keeps rowids of are counted, not listed: where that count
// decides (offsets past any zone leave no newest-first reading), every candidate is still read.
TEST_F(ActivitySearchTest, MoreCandidatesThanAreListedAreAllRead) {
    database->writer().write([&](db::Connection& db) {
        for (int i = 0; i < 8200; ++i) {
            storeRaw(db, "m" + std::to_string(i), "com.app", kMarch10 + i * 600.0, 300,
                     i == 0 ? 100 * std::int64_t{86400} : 3600,
                     "status report " + std::to_string(i % 400), std::nullopt, false);
        }
    });
    expectRowsOfTheScan(database, {"status report", "report 7"});
    EXPECT_EQ(search("status report", 1000).size(), 1000u);
}

// A text far past what anyone types is searched for by its first characters instead of failing
// as a pattern too complex for LIKE.
TEST_F(ActivitySearchTest, AnOverlongTextIsCutToItsFirstCharacters) {
    std::string title;
    for (std::size_t i = 0; i < ActivitySearch::kMaxTextCharacters; ++i) title += "\u65e5";
    database.insert({titled("1", "com.a", kMarch10, 1, title), titled("2", "com.a", kMarch10, 1, "x")});
    std::string text = "  ";
    for (int i = 0; i < 20000; ++i) text += "\u65e5";
    const auto rows = search(text);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].title, title);
    EXPECT_EQ(search(std::string(60000, 'x')), std::vector<SearchResult>{});
    EXPECT_EQ(database.read([&](db::Connection& db) { return ActivitySearch::scan(db, text, 300); }),
              rows);
}

}  // namespace
}  // namespace kelto
