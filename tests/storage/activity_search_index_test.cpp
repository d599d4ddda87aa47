#include "storage/activity_search_index.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "activity_fixture.h"
#include "core/quit_token.h"
#include "db/records.h"
#include "storage/activity_search.h"
#include "storage/schema.h"

namespace kelto {
namespace {

using testing::FileDatabase;
using testing::TemporaryFolder;
using testing::titled;

constexpr double kMarch10 = 1710028800;

TEST(ActivitySearchIndex, TrigramQueries) {
    struct Case {
        std::string text;
        std::size_t maximum;
        std::string query;
    };
    const std::vector<Case> cases = {
        {"ab", 16, ""},
        {"\u00e9\u00e9", 16, ""},
        {"abc", 16, "\"abc\""},
        {"abcabc", 16, "\"abc\" AND \"bca\" AND \"cab\""},
        {"a\"bc", 16, "\"a\"\"b\" AND \"\"\"bc\""},
        {"\u00e9t\u00e9", 16, "\"\u00e9t\u00e9\""},
        // A byte that continues nothing is a character of its own, as the tokenizer reads it.
        {"\x80\x80z", 16, "\"\x80\x80z\""},
        {"\xc3(z", 16, "\"\xc3(z\""},
        {std::string("ab\0cd", 5), 16, ""},
        {"abcdefghij", 3, "\"abc\" AND \"def\" AND \"hij\""},
        // Words one after another: the trigrams across their ends, then the text's first and
        // last.
        {"contract research", 16, "\"ct \" AND \"t r\" AND \"con\" AND \"rch\""},
        {"a b  c", 16, "\"a b\" AND \"b  \" AND \"  c\""},
        {"one two three four", 4, "\"ne \" AND \"e f\" AND \"one\" AND \"our\""},
        {"one two", 1, "\"ne \""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ActivitySearchIndex::trigramQuery(c.text, c.maximum), c.query) << c.text;
    }
}

// The ids of the segments the index holds for `text`, and those whose value or title contains
// it (ASCII texts, which both read alike).
std::vector<std::string> indexed(db::Connection& db, const std::string& text) {
    return db::fetchAll<std::string>(
        db,
        "SELECT s.id FROM segment_search JOIN activity_segment s ON s.rowid = segment_search.rowid "
        "WHERE segment_search MATCH ? ORDER BY s.id",
        ActivitySearchIndex::trigramQuery(text));
}
std::vector<std::string> containing(db::Connection& db, const std::string& text) {
    return db::fetchAll<std::string>(
        db,
        "SELECT id FROM activity_segment WHERE deleted = 0 AND (context_value LIKE ?1 OR "
        "window_title LIKE ?1) ORDER BY id",
        "%" + text + "%");
}

void expectInStep(db::Connection& db, const std::string& stage) {
    for (const char* text : {"needle", "hay", "Report", "eedle"}) {
        EXPECT_EQ(indexed(db, text), containing(db, text)) << stage << ": " << text;
    }
    // Shorter texts are found through the index's terms and the tail rows.
    for (const char* text : {"ne", "k", "E", "t/", "7", "2", "in"}) {
        EXPECT_EQ(ActivitySearch::search(db, text, 1000), ActivitySearch::scan(db, text, 1000))
            << stage << ": " << text;
    }
}

TEST(ActivitySearchIndex, EveryWriteOfSegmentsKeepsTheIndexInStep) {
    FileDatabase database;
    EXPECT_EQ(database->searchIndexFiller(), nullptr);
    auto write = [&](const std::string& sql) {
        database.exec(sql);
        database.read([&](db::Connection& db) { expectInStep(db, sql); });
    };
    std::vector<ActivitySegment> segments;
    for (int i = 0; i < 30; ++i) {
        auto s = titled("s" + std::to_string(i), "com.a", kMarch10 + i * 60.0, 30,
                        i % 3 == 0 ? "a needle here" : "hay stack");
        if (i % 4 == 0) s.contextValue = "https://x.example/Report/" + std::to_string(i);
        s.deleted = i % 7 == 0;
        segments.push_back(s);
    }
    database.insert(segments);
    database.read([&](db::Connection& db) { expectInStep(db, "inserted"); });
    write("UPDATE activity_segment SET window_title = 'now a needle' WHERE id = 's1'");
    write("UPDATE activity_segment SET context_value = NULL WHERE id = 's4'");
    write("UPDATE activity_segment SET deleted = 1 WHERE id IN ('s3', 's8')");
    write("UPDATE activity_segment SET deleted = 0 WHERE id = 's7'");
    write("UPDATE activity_segment SET ended_at = ended_at + 5, project_id = 'p'");
    write("DELETE FROM activity_segment WHERE id IN ('s6', 's9', 's14')");
    write("DELETE FROM activity_segment WHERE started_at < " + std::to_string(kMarch10 + 600));
    // VACUUM keeps the rowids of a table with indexes, which the index is keyed by.
    database->writer().writeWithoutTransaction([](db::Connection& db) { db.exec("VACUUM"); });
    database.read([&](db::Connection& db) { expectInStep(db, "vacuum"); });
    write("UPDATE activity_segment SET window_title = 'needle again' WHERE id = 's29'");
}

// FTS5 writes out what a transaction gave it whenever a rowid comes lower than the one before:
// rows deleted in bulk in another order than their rowids' made an index segment each, and
// merges for every one of them.
TEST(ActivitySearchIndex, ABulkDeletionAddsAFewIndexSegmentsNotOneARow) {
    FileDatabase database;
    std::vector<ActivitySegment> segments;
    // Later rows start earlier: the order of their starts is not the order of their rowids.
    for (int i = 0; i < 60; ++i) {
        segments.push_back(titled("s" + std::to_string(i), "com.a", kMarch10 - i * 60.0, 30,
                                  "a needle " + std::to_string(i)));
    }
    database.insert(segments);
    database->writer().write([](db::Connection& db) {
        ActivitySearchIndex::setAutomerge(db, 0);
        db.exec("INSERT INTO segment_search (segment_search, rank) VALUES ('crisismerge', 2000)");
    });
    const auto pages = [&] { return database.count("SELECT COUNT(*) FROM segment_search_data"); };
    const auto before = pages();
    const auto deleted = database->writer().write([](db::Connection& db) {
        return ActivitySearchIndex::deleteSegments(db, "started_at <= ?",
                                                   {db::argument(kMarch10 - 10 * 60.0)});
    });
    EXPECT_EQ(deleted, 50);
    // A segment of the texts and one of the tails.
    EXPECT_LE(pages() - before, 4);
    database.read([&](db::Connection& db) { expectInStep(db, "deleted"); });
}

TEST(ActivitySearchIndex, OffsetsBeyondADayAreCounted) {
    FileDatabase database;
    auto unusual = [&] {
        return database.read(
            [](db::Connection& db) { return ActivitySearchIndex::status(db).unusualOffsets; });
    };
    database.insert({titled("a", "com.a", kMarch10, 1, "t")});
    EXPECT_FALSE(unusual());
    database.insert({testing::segment("far", "com.a", kMarch10, 1, 86401)});
    EXPECT_TRUE(unusual());
    database.exec("UPDATE activity_segment SET tz_offset = -86400 WHERE id = 'far'");
    EXPECT_FALSE(unusual());
    database.exec("UPDATE activity_segment SET tz_offset = 'text' WHERE id = 'a'");
    EXPECT_TRUE(unusual());
    database.exec("DELETE FROM activity_segment WHERE id = 'a'");
    EXPECT_FALSE(unusual());
}

// A file whose schema predates the index, holding `count` segments.
void writeOlderDatabase(const std::filesystem::path& file, int count) {
    auto pool = db::Pool::open(file, AppDatabase::configuration());
    db::Migrator()
        .registerMigration("v1", Schema::createInitialSchema)
        .registerMigration("v2-backfill-rollups", [](db::Connection&) {})
        .registerMigration("v3-segment-interval-index", [](db::Connection&) {})
        .migrate(*pool);
    pool->write([&](db::Connection& db) {
        for (int i = 0; i < count; ++i) {
            auto s = titled("s" + std::to_string(i), "com.a", kMarch10 + i * 60.0, 30,
                            i % 5 == 0 ? "needle " + std::to_string(i) : "hay");
            s.deviceID = "dev";
            db::insert(db, s);
        }
    });
}

TEST(ActivitySearchIndex, AnOlderDatabaseIsIndexedInStepsWhileItIsWritten) {
    TemporaryFolder folder;
    const auto file = folder.path() / "kelto.sqlite";
    writeOlderDatabase(file, 1200);
    auto pool = db::Pool::open(file, AppDatabase::configuration());
    Schema::migrator().migrate(*pool);
    pool->read([](db::Connection& db) {
        EXPECT_FALSE(ActivitySearchIndex::status(db).ready);
        EXPECT_TRUE(indexed(db, "needle").empty());
        EXPECT_EQ(ActivitySearch::search(db, "needle", 300), ActivitySearch::scan(db, "needle", 300));
    });
    // One page, then writes below, at and above what it covers.
    EXPECT_FALSE(pool->write(
        [](db::Connection& db) { return ActivitySearchIndex::fill(db, std::chrono::milliseconds(0)); }));
    pool->write([](db::Connection& db) {
        db.exec("UPDATE activity_segment SET window_title = 'needle 1' WHERE id = 's1'");
        db.exec("UPDATE activity_segment SET deleted = 1 WHERE id IN ('s10', 's900')");
        db.exec("DELETE FROM activity_segment WHERE id IN ('s20', 's1000')");
        db.exec("UPDATE activity_segment SET window_title = 'a needle' WHERE id = 's1101'");
        auto s = titled("new", "com.a", kMarch10 + 2000 * 60.0, 30, "new needle");
        s.deviceID = "dev";
        db::insert(db, s);
    });
    while (!pool->write([](db::Connection& db) {
        return ActivitySearchIndex::fill(db, std::chrono::milliseconds(0));
    })) {
    }
    pool->read([](db::Connection& db) {
        EXPECT_TRUE(ActivitySearchIndex::status(db).complete());
        expectInStep(db, "filled");
    });
}

TEST(ActivitySearchIndex, AnOlderDatabaseOpensAndFillsItsIndexInTheBackground) {
    TemporaryFolder folder;
    const auto file = folder.path() / "kelto.sqlite";
    writeOlderDatabase(file, 3000);
    AppDatabase database(db::Pool::open(file, AppDatabase::configuration()), file, "Test Mac",
                         platform::FakeSystemInfo("Test Mac", "Model1,1"));
    ASSERT_NE(database.searchIndexFiller(), nullptr);
    EXPECT_TRUE(database.searchIndexFiller()->waitUntilDone());
    database.pool().read([](db::Connection& db) {
        EXPECT_TRUE(ActivitySearchIndex::status(db).complete());
        expectInStep(db, "filled");
    });
}

// An older file of `count` segments with the index's schema, not yet filled.
std::unique_ptr<db::Pool> openOlderDatabase(const std::filesystem::path& file, int count) {
    writeOlderDatabase(file, count);
    auto pool = db::Pool::open(file, AppDatabase::configuration());
    Schema::migrator().migrate(*pool);
    return pool;
}

std::optional<std::int64_t> automerge(db::Pool& pool) {
    return pool.read([](db::Connection& db) {
        return db::fetchOne<std::int64_t>(
            db, "SELECT v FROM segment_search_config WHERE k = 'automerge'");
    });
}

TEST(ActivitySearchIndex, WithoutAutomergeTheFillMergesInBoundedWritesOfItsOwn) {
    TemporaryFolder folder;
    auto pool = openOlderDatabase(folder.path() / "kelto.sqlite", 3000);
    pool->write([](db::Connection& db) {
        ActivitySearchIndex::setAutomerge(db, 0);
        // Twelve pages of texts and twelve of tails: more segments than make a commit merge on
        // its own (16), and the tails' small ones merge in one page: the merges below merge
        // down to one segment.
        db.exec("INSERT INTO segment_search (segment_search, rank) VALUES ('crisismerge', 64)");
        db.exec("INSERT INTO segment_search (segment_search, rank) VALUES ('usermerge', 2)");
    });
    // One page a write: a segment of the index each, which no commit merges.
    int fills = 1;
    while (!pool->write([](db::Connection& db) {
        return ActivitySearchIndex::fill(db, std::chrono::milliseconds(0));
    })) {
        ++fills;
    }
    EXPECT_GE(fills, 12);
    int merges = 0;
    while (merges < 10000 &&
           pool->write([](db::Connection& db) { return ActivitySearchIndex::merge(db, 1); })) {
        ++merges;
    }
    EXPECT_GE(merges, 2);
    EXPECT_LT(merges, 10000);
    EXPECT_FALSE(pool->write([](db::Connection& db) { return ActivitySearchIndex::merge(db, 1); }))
        << "nothing left to merge";
    pool->read([](db::Connection& db) {
        EXPECT_TRUE(ActivitySearchIndex::status(db).complete());
        expectInStep(db, "merged");
        for (const char* text : {"needle", "hay", "needle 1"}) {
            EXPECT_EQ(ActivitySearch::search(db, text, 300), ActivitySearch::scan(db, text, 300))
                << text;
        }
    });
}

TEST(ActivitySearchIndex, TheFillerTurnsAutomergeOffWhileItWritesAndBackOnAfter) {
    TemporaryFolder folder;
    auto pool = openOlderDatabase(folder.path() / "kelto.sqlite", 3000);
    using Step = ActivitySearchIndex::Filler::Step;
    std::vector<Step> steps;
    std::optional<std::int64_t> automergeWhileFilling;
    {
        auto onWrite = [&](Step step, auto) {
            steps.push_back(step);
            if (step == Step::fill && !automergeWhileFilling) automergeWhileFilling = automerge(*pool);
        };
        // One page of 250 rows a write, and a checkpoint after every write that followed one.
        ActivitySearchIndex::Filler filler(
            *pool, {.stop = {}, .onWrite = onWrite, .budget = {}, .checkpointPages = 1});
        EXPECT_TRUE(filler.waitUntilDone());
    }
    EXPECT_EQ(automergeWhileFilling, 0);
    EXPECT_EQ(automerge(*pool), ActivitySearchIndex::kAutomerge);
    ASSERT_GE(steps.size(), 3u);
    EXPECT_EQ(steps.front(), Step::automerge);
    EXPECT_EQ(steps[1], Step::fill);
    // Twelve full pages, then the write that finds no more rows; the same again for the tails.
    EXPECT_EQ(std::count(steps.begin(), steps.end(), Step::fill), 26);
    EXPECT_GE(std::count(steps.begin(), steps.end(), Step::merge), 1);
    EXPECT_GE(std::count(steps.begin(), steps.end(), Step::checkpoint), 13)
        << "no checkpoint beside the writer";
    EXPECT_EQ(steps.back(), Step::automerge);
    EXPECT_FALSE(pool->write([](db::Connection& db) { return ActivitySearchIndex::merge(db); }))
        << "merged before it ended";
    pool->read([](db::Connection& db) {
        EXPECT_TRUE(ActivitySearchIndex::status(db).complete());
        expectInStep(db, "filled");
    });
}

TEST(ActivitySearchIndex, TheFillerEndsAfterItsWriteWhenStoppedOrQuitting) {
    for (const bool quit : {false, true}) {
        TemporaryFolder folder;
        auto pool = openOlderDatabase(folder.path() / "kelto.sqlite", 3000);
        std::stop_source stop;
        using Step = ActivitySearchIndex::Filler::Step;
        std::vector<Step> steps;
        {
            auto onWrite = [&](Step step, auto) {
                steps.push_back(step);
                if (step != Step::fill) return;
                if (quit) {
                    requestQuit();
                } else {
                    stop.request_stop();
                }
            };
            ActivitySearchIndex::Filler filler(
                *pool, {.stop = stop.get_token(),
                        .onWrite = onWrite,
                        .budget = {},
                        .checkpointPages = BackgroundWrites::kCheckpointPages});
            EXPECT_FALSE(filler.waitUntilDone()) << quit;
        }
        resetQuitForTesting();
        EXPECT_EQ(steps, (std::vector{Step::automerge, Step::fill, Step::automerge})) << quit;
        EXPECT_EQ(automerge(*pool), ActivitySearchIndex::kAutomerge) << quit;
    }
}

// The merges at commits are off while any job that merges on its own runs, and on again once
// the last one ends, also when it ends in an error; one left off in the file (a kill in the
// middle of a job) is turned back on, but never under a job still running.
TEST(ActivitySearchIndex, MergesComeBackOnWhenTheLastJobEndsWhateverEndsIt) {
    TemporaryFolder folder;
    auto pool = openOlderDatabase(folder.path() / "kelto.sqlite", 300);
    const auto set = [&](int value) {
        pool->write([value](db::Connection& db) { ActivitySearchIndex::setAutomerge(db, value); });
    };
    {
        auto filling = std::make_unique<ActivitySearchIndex::MergesOff>(*pool, set);
        {
            const ActivitySearchIndex::MergesOff erasing(*pool, set);
            EXPECT_EQ(automerge(*pool), 0);
            filling.reset();
            EXPECT_EQ(automerge(*pool), 0) << "on again while a job still runs";
            ActivitySearchIndex::restoreMerges(*pool);
            EXPECT_EQ(automerge(*pool), 0) << "on again while a job still runs";
        }
        EXPECT_EQ(automerge(*pool), ActivitySearchIndex::kAutomerge);
    }

    // The filler's fill fails at once: its error leaves the merges as it found them.
    pool->write([](db::Connection& db) { db.exec("DELETE FROM segment_search_state"); });
    {
        ActivitySearchIndex::Filler filler(*pool, {});
        EXPECT_FALSE(filler.waitUntilDone());
    }
    EXPECT_EQ(automerge(*pool), ActivitySearchIndex::kAutomerge);

    // As a kill in the middle of a job leaves the file.
    set(0);
    ActivitySearchIndex::restoreMerges(*pool);
    EXPECT_EQ(automerge(*pool), ActivitySearchIndex::kAutomerge);
}

}  // namespace
}  // namespace kelto
