/*
 * Checks the record layer against a fresh in-memory pool, using the Item struct and the item
 * table. Rows are written with save, insert and update, and read back with fetchAll and fetchOne,
 * often as whole records. Each record names its members through fields(); the test table uses
 * snake_case columns, so a camelCase key such as createdAt meets the created_at column. A list
 * read passes over a row it cannot decode and logs it once, while a single-row read throws. Later
 * tests cover argument binding and the repair of text that is not UTF-8.
 */
#include <gtest/gtest.h>

#include "db/pool.h"
#include "db/records.h"
#include "db/row.h"
#include "support/log_capture.h"

namespace kelto::db {
namespace {

// Stored as text through the EnumTexts specialization below, so a stored text that is not one of
// its values cannot decode.
enum class Shade { light, dark };

}  // namespace
}  // namespace kelto::db

template <>
struct kelto::EnumTexts<kelto::db::Shade> {
    static constexpr std::array<std::string_view, 2> values{"light", "dark"};
};

namespace kelto::db {
namespace {

// Its keys are camelCase while the columns are snake_case, so reading isDone and createdAt depends
// on the record layer matching the two forms.
struct Item {
    static constexpr std::string_view tableName = "item";
    std::string id;
    std::string name;
    std::optional<double> score;
    Shade shade = Shade::light;
    bool isDone = false;
    Date createdAt;

    static constexpr auto fields() {
        return std::tuple{
            coding::field("id", &Item::id),         coding::field("name", &Item::name),
            coding::field("score", &Item::score),   coding::field("shade", &Item::shade),
            coding::field("isDone", &Item::isDone), coding::field("createdAt", &Item::createdAt)};
    }
    // Lets the tests compare whole rows read back with what was written.
    bool operator==(const Item&) const = default;
};

// Each test gets its own in-memory pool and table. The generated column `twice` has no field in
// Item, so reads must skip an extra column and writes must not name it.
class RecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        pool->write([](Connection& db) {
            db.exec(
                "CREATE TABLE item (id TEXT PRIMARY KEY NOT NULL, name TEXT NOT NULL, score "
                "DOUBLE, "
                "shade TEXT NOT NULL, is_done BOOLEAN NOT NULL DEFAULT 0, created_at DOUBLE NOT "
                "NULL, twice DOUBLE GENERATED ALWAYS AS (score * 2) STORED)");
        });
    }
    // Member initializers run before SetUp, so the pool exists when SetUp creates the table.
    std::unique_ptr<Pool> pool = Pool::inMemory();
};

TEST_F(RecordsTest, SaveInsertsThenUpdatesTheSameRowAndDecodesAroundExtraColumns) {
    // A fractional second checks that createdAt round-trips exactly.
    Item item{"a", "First", 1.5, Shade::dark, true, dateFromSecondsSince1970(1.5)};
    pool->write([&](Connection& db) { save(db, item); });
    item.name = "Renamed";
    // Checks that the second save writes NULL for score instead of keeping 1.5.
    item.score.reset();
    pool->write([&](Connection& db) { save(db, item); });

    auto rows = pool->read([](Connection& db) { return fetchAll<Item>(db); });
    // Exactly one row means the second save updated row "a" rather than adding a second row.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], item);
    auto stored = pool->read([](Connection& db) {
        return fetchOne<double>(db, "SELECT created_at FROM item WHERE id = ?", "a");
    });
    EXPECT_EQ(stored, 1.5);
}

// update reports false when no row has the id. The second insert collides with the primary key and
// throws, so insert neither replaces nor ignores an existing row.
TEST_F(RecordsTest, UpdateOfAMissingRowReportsNoRowAndInsertHasNoConflictClause) {
    Item item{"a", "First", std::nullopt, Shade::light, false, {}};
    pool->write([&](Connection& db) {
        EXPECT_FALSE(update(db, item));
        insert(db, item);
        EXPECT_THROW(insert(db, item), SQLite::Exception);
    });
}

// A list passes over each row it cannot read and keeps it stored as it was; one row asked for
// alone fails.
TEST_F(RecordsTest, ListsPassOverRowsTheyCannotRead) {
    // Row a has a shade that is not an enum text, b a created_at that is not a number, and c an
    // is_done that is not a boolean; only d is fully readable.
    pool->write([](Connection& db) {
        db.exec("INSERT INTO item (id, name, shade, created_at) VALUES ('a', 'A', 'dusk', 0)");
        db.exec("INSERT INTO item (id, name, shade, created_at) VALUES ('b', 'B', 'dark', 'x')");
        db.exec("INSERT INTO item (id, name, shade, created_at, is_done) VALUES ('c', 'C', "
                "'dark', 0, 'yes')");
        db.exec("INSERT INTO item (id, name, shade, created_at) VALUES ('d', 'D', 'dark', 4)");
    });
    kelto::testing::LogCapture log("database");
    pool->read([](Connection& db) {
        // Reads twice so that the log counts at the end show a passed-over row is logged once, not
        // once per read.
        for (int pass = 0; pass < 2; ++pass) {
            auto rows = fetchAll<Item>(db, "SELECT * FROM item ORDER BY id");
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0].id, "d");
        }
        EXPECT_EQ(fetchAll<Item>(db, "SELECT id, name FROM item"), std::vector<Item>{});
        // A row asked for alone throws DecodingError instead of being skipped like it is in a
        // list.
        EXPECT_THROW(fetchOne<Item>(db, "SELECT * FROM item WHERE id = 'a'"), coding::DecodingError);
        EXPECT_THROW(fetchOne<Item>(db, "SELECT * FROM item WHERE id = 'b'"), coding::DecodingError);
        // Reading the raw columns as text shows the unreadable values are still stored exactly as
        // inserted.
        EXPECT_EQ(fetchAll<std::string>(db, "SELECT shade FROM item WHERE id = 'a' UNION ALL "
                                            "SELECT created_at FROM item WHERE id = 'b' UNION ALL "
                                            "SELECT is_done FROM item WHERE id = 'c'"),
                  (std::vector<std::string>{"dusk", "x", "yes"}));
    });
    // Once each, however often the rows are read.
    EXPECT_EQ(log.occurrences("Passed over item row \"b\""), 1) << log.text();
    EXPECT_EQ(log.occurrences("Passed over item row"), 4) << log.text();
}

// An optional field that cannot be read is absent; the rest of the row reads.
TEST_F(RecordsTest, AnOptionalFieldThatCannotBeReadIsAbsent) {
    // 'high' is not a number, so score cannot be read.
    pool->write([](Connection& db) {
        db.exec("INSERT INTO item (id, name, shade, created_at, score) VALUES ('a', 'A', 'dark', "
                "3, 'high')");
    });
    auto rows = pool->read([](Connection& db) { return fetchAll<Item>(db); });
    // isDone is false from the column default 0, and created_at 3 reads as three seconds after
    // 1970.
    EXPECT_EQ(rows, (std::vector<Item>{
                        {"a", "A", std::nullopt, Shade::dark, false, dateFromSecondsSince1970(3)}}));
}

// Rows another program wrote: an id stored as a blob or as bytes that are not UTF-8 never reads
// as the row with that text, and saving that row leaves them as they were. Their ids reach the
// log escaped.
TEST_F(RecordsTest, RowsWhoseIdIsNotTextAreNeverTakenForAnother) {
    pool->write([](Connection& db) {
        db.exec("INSERT INTO item (id, name, shade, created_at) VALUES ('p', 'Mine', 'dark', 1)");
        // The id of this row is a blob, not text, so it must never match the text id of the first
        // row.
        db.exec("INSERT INTO item (id, name, shade, created_at) VALUES (X'70', 'Theirs', 'dark', 2)");
        db.exec("INSERT INTO item (id, name, shade, created_at) VALUES "
                "(CAST(X'71FF' AS TEXT), 'Broken', 'dark', 3)");
        db.exec("INSERT INTO item (id, name, shade, created_at) VALUES "
                "(CAST(X'1B5B33316D0A' AS TEXT), 'Escape', 'dark', 'x')");
    });
    kelto::testing::LogCapture log("database");
    auto rows = pool->read([](Connection& db) { return fetchAll<Item>(db, "SELECT * FROM item"); });
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "Mine");
    // Selecting the blob id directly gives a row that cannot decode, so fetchOne throws rather
    // than returning it.
    EXPECT_THROW(pool->read([](Connection& db) {
        return fetchOne<Item>(db, "SELECT * FROM item WHERE id = X'70'");
    }), coding::DecodingError);

    Item mine = rows[0];
    mine.name = "Renamed";
    pool->write([&](Connection& db) { save(db, mine); });
    pool->read([](Connection& db) {
        EXPECT_EQ(fetchAll<std::string>(db, "SELECT typeof(id) || ':' || name FROM item ORDER BY rowid"),
                  (std::vector<std::string>{"text:Renamed", "blob:Theirs", "text:Broken",
                                            "text:Escape"}));
    });
    const std::string text = log.text();
    EXPECT_NE(text.find("Passed over item row X'70'"), std::string::npos) << text;
    EXPECT_NE(text.find("Passed over item row \"q\\xFF\""), std::string::npos) << text;
    EXPECT_NE(text.find("Passed over item row \"\\x1B[31m\\x0A\""), std::string::npos) << text;
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
}

// The query's own records (no table) are passed over the same way.
TEST_F(RecordsTest, RecordsOfAQueryOfTheirOwnPassOverRowsTooTheyCannotRead) {
    // Span has no tableName, so it is a record of a query's own columns, and its keys meet the
    // aliases started_at and ended_at.
    struct Span {
        Date startedAt;
        Date endedAt;
        static constexpr auto fields() {
            return std::tuple{coding::field("startedAt", &Span::startedAt),
                              coding::field("endedAt", &Span::endedAt)};
        }
    };
    // The middle row's 'later' is not a date, so it is passed over; spans[1] is therefore the
    // third row, (5, 6).
    auto spans = pool->read([](Connection& db) {
        return fetchAll<Span>(db, "SELECT 1 AS started_at, 2 AS ended_at UNION ALL "
                                  "SELECT 3, 'later' UNION ALL SELECT 5, 6");
    });
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[1].endedAt, dateFromSecondsSince1970(6));
}

TEST_F(RecordsTest, ArgumentsBindPositionallyExpandListsAndBindNames) {
    pool->write([](Connection& db) {
        for (auto id : {"a", "b", "c", "d"}) {
            insert(db, Item{id, std::string("N") + id, std::nullopt, Shade::light, false, {}});
        }
        // Arguments{"a", "c"} fills the two placeholders of IN (?,?) in order, so four values bind
        // four ?. Shade binds as its text 'light'. execute returns the 2 rows changed.
        EXPECT_EQ(execute(db, "UPDATE item SET score = ? WHERE id IN (?,?) AND shade = ?", 2,
                          Arguments{"a", "c"}, Shade::light),
                  2);
    });
    pool->read([](Connection& db) {
        // NamedArguments binds :s by name, not by position.
        EXPECT_EQ(fetchAll<std::string>(db, "SELECT id FROM item WHERE score = :s ORDER BY id",
                                        NamedArguments{{"s", 2.0}}),
                  (std::vector<std::string>{"a", "c"}));
        // fetchOne gives nullopt both for a NULL value (b has no score) and, on the next line, for
        // no row at all.
        EXPECT_EQ(fetchOne<double>(db, "SELECT score FROM item WHERE id = ?", "b"), std::nullopt);
        EXPECT_EQ(fetchOne<std::string>(db, "SELECT id FROM item WHERE id = ?", "zz"),
                  std::nullopt);
        // With an optional element type, NULLs stay in the list as nullopt instead of being passed
        // over.
        EXPECT_EQ(fetchAll<std::optional<double>>(db, "SELECT score FROM item ORDER BY id"),
                  (std::vector<std::optional<double>>{2.0, std::nullopt, 2.0, std::nullopt}));
        // A placeholder with no argument throws the layer's Error; an argument with no placeholder
        // on the next line throws too.
        EXPECT_THROW(fetchAll<std::string>(db, "SELECT id FROM item WHERE id = ?"), Error);
        EXPECT_ANY_THROW(fetchAll<std::string>(db, "SELECT id FROM item", "extra"));
    });
}

TEST_F(RecordsTest, TextThatIsNotUtf8IsRepairedWhereverItIsRead) {
    // A lone continuation byte, a truncated sequence, an overlong form and a surrogate; a blob
    // reads as text too.
    pool->write([](Connection& db) {
        db.exec("INSERT INTO item (id, name, shade, created_at) VALUES "
                "('a', CAST(X'41802043E2822045C0AF2046EDA080' AS TEXT), 'light', 0)");
        db.exec("INSERT INTO item (id, name, shade, created_at) VALUES ('b', X'FF', 'light', 0)");
    });
    // The expected readings: each invalid sequence comes back as one or more U+FFFD replacement
    // characters.
    const std::string a = "A\uFFFD C\uFFFD E\uFFFD\uFFFD F\uFFFD\uFFFD\uFFFD";
    const std::string b = "\uFFFD";
    pool->read([&](Connection& db) {
        EXPECT_EQ(fetchAll<std::string>(db, "SELECT name FROM item ORDER BY id"),
                  (std::vector<std::string>{a, b}));
        EXPECT_EQ(fetchOne<Item>(db, "SELECT * FROM item WHERE id = 'a'")->name, a);

        // A Row wraps a statement that has already been stepped and reads its columns by name or
        // by index.
        auto st = prepare(db, "SELECT name, score FROM item WHERE id = 'a'");
        ASSERT_TRUE(st.executeStep());
        const Row row(st);
        EXPECT_EQ(row.text("name"), a);
        // Column 0 is name.
        EXPECT_EQ(row.optionalText(0), a);
        EXPECT_EQ(row.optionalText("score"), std::nullopt);
        EXPECT_EQ(row.text(1), "");
    });
}

}  // namespace
}  // namespace kelto::db
