/*
 * Tests that LocalSettings stores each value as JSON text in the setting table, keyed by name, and
 * reads it back as the requested type. Each test gets its own database from memoryDatabase. The
 * set and get helpers go through LocalSettings using the writer and the read pool, while
 * storedText and storeRaw use direct SQL so a test can inspect or plant the raw column text.
 */
#include <gtest/gtest.h>

#include "storage/local_settings.h"
#include "storage_test_support.h"

namespace kelto {
namespace {

using testing::memoryDatabase;

class LocalSettingsTest : public ::testing::Test {
protected:
    template <class T>
    void set(const std::optional<T>& value, const std::string& key) {
        database->writer().write([&](db::Connection& db) { LocalSettings::set(value, key, db); });
    }
    template <class T>
    std::optional<T> get(const std::string& key) {
        return database->pool().read(
            [&](db::Connection& db) { return LocalSettings::value<T>(key, db); });
    }
    std::optional<std::string> storedText(const std::string& key) {
        return database->pool().read([&](db::Connection& db) {
            return db::fetchOne<std::string>(db, "SELECT value FROM setting WHERE key = ?", key);
        });
    }
    // INSERT OR REPLACE overwrites any existing row for the key, so each loop case below replaces
    // the previous one.
    void storeRaw(const std::string& key, const db::Value& text) {
        database->writer().write([&](db::Connection& db) {
            db::execute(db, "INSERT OR REPLACE INTO setting (key, value) VALUES (?, ?)", key, text);
        });
    }

    std::unique_ptr<AppDatabase> database = memoryDatabase();
};

TEST_F(LocalSettingsTest, ValuesAreStoredAsThePlatformsJSONText) {
    set<bool>(true, "workHours.enabled");
    EXPECT_EQ(storedText("workHours.enabled"), "true");
    EXPECT_EQ(get<bool>("workHours.enabled"), true);

    // Dates are stored as seconds since the reference date, so adding kReferenceDateOffset to
    // 1234.5 yields stored text "1234.5".
    Date pause = dateFromSecondsSince1970(kReferenceDateOffset + 1234.5);
    set<Date>(pause, "tracking.pausedUntil");
    EXPECT_EQ(storedText("tracking.pausedUntil"), "1234.5");
    EXPECT_EQ(get<Date>("tracking.pausedUntil"), pause);

    std::vector<std::string> roots{"~/Code/app", "/opt/x \"y\""};
    set(std::optional(roots), "projects.dismissedSuggestions");
    // Slashes are written as \/ and inner quotes as \".
    EXPECT_EQ(storedText("projects.dismissedSuggestions"), R"(["~\/Code\/app","\/opt\/x \"y\""])");
    EXPECT_EQ(get<std::vector<std::string>>("projects.dismissedSuggestions"), roots);
}

TEST_F(LocalSettingsTest, ASecondWriteReplacesOnlyTheValueAndAbsentRemovesTheRow) {
    set<bool>(true, "k");
    // Marking the row synced shows that the next write updates only the value and keeps the other
    // columns.
    database->writer().write([](db::Connection& db) { db.exec("UPDATE setting SET synced = 1"); });
    set<bool>(false, "k");
    EXPECT_EQ(get<bool>("k"), false);
    EXPECT_EQ(testing::readOne<std::int64_t>(*database, "SELECT synced FROM setting"), 1);

    // Clearing twice checks that removing an absent key leaves nothing behind and does not fail.
    set<bool>(std::nullopt, "k");
    set<bool>(std::nullopt, "k");
    EXPECT_EQ(testing::readOne<std::int64_t>(*database, "SELECT COUNT(*) FROM setting"), 0);
    EXPECT_EQ(get<bool>("k"), std::nullopt);
}

TEST_F(LocalSettingsTest, UnreadableTextReadsAsAbsent) {
    struct Case {
        db::Value stored;
        std::optional<bool> asBool;
        std::optional<double> asDateSeconds;
    };
    // A bare "1" reads as a date one second after the reference date but not as a bool. A quoted
    // "true", trailing text and a mixed array are all rejected, and no case reads as a string
    // list.
    const Case cases[] = {
        {"abc", std::nullopt, std::nullopt},      {"1", std::nullopt, 1.0},
        {"\"true\"", std::nullopt, std::nullopt}, {db::Value{}, std::nullopt, std::nullopt},
        {"true x", std::nullopt, std::nullopt},   {"[\"a\", 1]", std::nullopt, std::nullopt},
        {"false", false, std::nullopt},
    };
    for (const auto& c : cases) {
        storeRaw("k", c.stored);
        EXPECT_EQ(get<bool>("k"), c.asBool);
        auto date = get<Date>("k");
        EXPECT_EQ(date ? std::optional(secondsSinceReferenceDate(*date)) : std::nullopt,
                  c.asDateSeconds);
        EXPECT_EQ(get<std::vector<std::string>>("k"), std::nullopt);
    }
}

}  // namespace
}  // namespace kelto
