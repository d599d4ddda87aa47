/*
 * For each record type, a good row and a bad row are stored, and the bad row's number column is
 * then set to text. Listing that table must return only the good row, while the bad row's text
 * stays in the table unchanged. The apps list and the recent-segments query are checked the same
 * way.
 */
#include <gtest/gtest.h>

#include "core/ignore_rule.h"
#include "core/project.h"
#include "core/project_rule.h"
#include "core/rule_condition.h"
#include "core/schedule.h"
#include "core/schedule_window.h"
#include "core/tracked_app.h"
#include "storage/activity_queries.h"
#include "storage/storage_test_support.h"

namespace kelto {
namespace {

// One row of each kind that this version cannot read (text another program wrote into a number
// column): every list still returns the others, and the row stays stored as it was.
class UnreadableRowsTest : public ::testing::Test {
protected:
    // Stores a readable record and one whose `column` then holds `text`; returns the readable.
    template <class R>
    R storeWithUnreadable(const std::string& column, const std::string& text) {
        // Both records start from the type's default values and differ only in id.
        R good{};
        good.id = "good";
        R bad = good;
        bad.id = "bad";
        const std::string table(db::tableName<R>());
        database_->writer().write([&](db::Connection& c) {
            db::insert(c, good);
            db::insert(c, bad);
            // The text is bound as a parameter, so it is stored as text in the number column.
            db::execute(c, "UPDATE " + table + " SET " + column + " = ? WHERE id = 'bad'", text);
        });
        return good;
    }

    template <class R>
    void expectListPassesOver(const std::string& column, const std::string& text) {
        // Failure messages name the table and column of the current call.
        SCOPED_TRACE(std::string(db::tableName<R>()) + "." + column);
        const R good = storeWithUnreadable<R>(column, text);
        const std::string table(db::tableName<R>());
        database_->pool().read([&](db::Connection& c) {
            // The bad row is not deleted; it is left out only because it cannot be read.
            EXPECT_EQ(db::fetchAll<R>(c, "SELECT * FROM " + table + " WHERE deleted = 0"),
                      std::vector<R>{good});
            // Reading the column as text shows the bad row's value is stored as written.
            EXPECT_EQ(db::fetchAll<std::string>(
                          c, "SELECT " + column + " FROM " + table + " WHERE id = 'bad'"),
                      std::vector<std::string>{text});
        });
    }

    // One database per test; each type has its own table, so the shared ids "good" and "bad" do
    // not collide.
    std::unique_ptr<AppDatabase> database_ = testing::memoryDatabase();
};

TEST_F(UnreadableRowsTest, EachListPassesOverTheRowItCannotRead) {
    expectListPassesOver<Project>("sort_order", "first");
    expectListPassesOver<ProjectRule>("priority", "high");
    expectListPassesOver<RuleCondition>("negate", "no");
    expectListPassesOver<Schedule>("created_at", "soon");
    expectListPassesOver<ScheduleWindow>("weekday", "monday");
    expectListPassesOver<IgnoreRule>("enabled", "yes");
    expectListPassesOver<TrackedApp>("first_seen", "yesterday");
    expectListPassesOver<ActivitySegment>("ended_at", "later");
}

TEST_F(UnreadableRowsTest, TheAppsAndRecentActivityStillList) {
    const TrackedApp app = storeWithUnreadable<TrackedApp>("last_seen", "now");
    const ActivitySegment segment = storeWithUnreadable<ActivitySegment>("tz_offset", "east");
    database_->pool().read([&](db::Connection& c) {
        // The apps list and the segments started since -1 second both pass over the bad row and
        // return only the good one.
        EXPECT_EQ(ActivityQueries::liveApps(c), std::vector<TrackedApp>{app});
        EXPECT_EQ(ActivityQueries::segmentsStartedSince(c, dateFromSecondsSince1970(-1)),
                  std::vector<ActivitySegment>{segment});
    });
}

}  // namespace
}  // namespace kelto
