#include <gtest/gtest.h>

#include "db/pool.h"
#include "db/records.h"
#include "db/row.h"

namespace kelto::db {
namespace {

enum class Shade { light, dark };

}  // namespace
}  // namespace kelto::db

template <>
struct kelto::EnumTexts<kelto::db::Shade> {
    static constexpr std::array<std::string_view, 2> values{"light", "dark"};
};

namespace kelto::db {
namespace {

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
    bool operator==(const Item&) const = default;
};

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
    std::unique_ptr<Pool> pool = Pool::inMemory();
};

TEST_F(RecordsTest, SaveInsertsThenUpdatesTheSameRowAndDecodesAroundExtraColumns) {
    Item item{"a", "First", 1.5, Shade::dark, true, dateFromSecondsSince1970(1.5)};
    pool->write([&](Connection& db) { save(db, item); });
    item.name = "Renamed";
    item.score.reset();
    pool->write([&](Connection& db) { save(db, item); });

    auto rows = pool->read([](Connection& db) { return fetchAll<Item>(db); });
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], item);
    auto stored = pool->read([](Connection& db) {
        return fetchOne<double>(db, "SELECT created_at FROM item WHERE id = ?", "a");
    });
    EXPECT_EQ(stored, 1.5);
}

TEST_F(RecordsTest, UpdateOfAMissingRowReportsNoRowAndInsertHasNoConflictClause) {
    Item item{"a", "First", std::nullopt, Shade::light, false, {}};
    pool->write([&](Connection& db) {
        EXPECT_FALSE(update(db, item));
        insert(db, item);
        EXPECT_THROW(insert(db, item), SQLite::Exception);
    });
}

TEST_F(RecordsTest, DecodingFailsOnMissingColumnsWrongKindsAndUnknownEnumTexts) {
    pool->write([](Connection& db) {
        db.exec("INSERT INTO item (id, name, shade, created_at) VALUES ('a', 'A', 'dusk', 0)");
        db.exec("INSERT INTO item (id, name, shade, created_at) VALUES ('b', 'B', 'dark', 'x')");
    });
    pool->read([](Connection& db) {
        EXPECT_THROW(fetchAll<Item>(db, "SELECT * FROM item WHERE id = 'a'"),
                     coding::DecodingError);
        EXPECT_THROW(fetchAll<Item>(db, "SELECT * FROM item WHERE id = 'b'"),
                     coding::DecodingError);
        EXPECT_THROW(fetchAll<Item>(db, "SELECT id, name FROM item"), coding::DecodingError);
    });
}

TEST_F(RecordsTest, ArgumentsBindPositionallyExpandListsAndBindNames) {
    pool->write([](Connection& db) {
        for (auto id : {"a", "b", "c", "d"}) {
            insert(db, Item{id, std::string("N") + id, std::nullopt, Shade::light, false, {}});
        }
        EXPECT_EQ(execute(db, "UPDATE item SET score = ? WHERE id IN (?,?) AND shade = ?", 2,
                          Arguments{"a", "c"}, Shade::light),
                  2);
    });
    pool->read([](Connection& db) {
        EXPECT_EQ(fetchAll<std::string>(db, "SELECT id FROM item WHERE score = :s ORDER BY id",
                                        NamedArguments{{"s", 2.0}}),
                  (std::vector<std::string>{"a", "c"}));
        EXPECT_EQ(fetchOne<double>(db, "SELECT score FROM item WHERE id = ?", "b"), std::nullopt);
        EXPECT_EQ(fetchOne<std::string>(db, "SELECT id FROM item WHERE id = ?", "zz"),
                  std::nullopt);
        EXPECT_EQ(fetchAll<std::optional<double>>(db, "SELECT score FROM item ORDER BY id"),
                  (std::vector<std::optional<double>>{2.0, std::nullopt, 2.0, std::nullopt}));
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
    const std::string a = "A\uFFFD C\uFFFD E\uFFFD\uFFFD F\uFFFD\uFFFD\uFFFD";
    const std::string b = "\uFFFD";
    pool->read([&](Connection& db) {
        EXPECT_EQ(fetchAll<std::string>(db, "SELECT name FROM item ORDER BY id"),
                  (std::vector<std::string>{a, b}));
        EXPECT_EQ(fetchOne<Item>(db, "SELECT * FROM item WHERE id = 'a'")->name, a);

        auto st = prepare(db, "SELECT name, score FROM item WHERE id = 'a'");
        ASSERT_TRUE(st.executeStep());
        const Row row(st);
        EXPECT_EQ(row.text("name"), a);
        EXPECT_EQ(row.optionalText(0), a);
        EXPECT_EQ(row.optionalText("score"), std::nullopt);
        EXPECT_EQ(row.text(1), "");
    });
}

}  // namespace
}  // namespace kelto::db
