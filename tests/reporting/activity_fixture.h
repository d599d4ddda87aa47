/*
 * Builds an in-memory database with the schema applied and inserts test rows into it, one write
 * per row, through helpers for apps, projects, activity segments and daily rollups. Every inserted
 * record gets the device id "device-1" and the HLC "0", so tests only give the fields they care
 * about. Each ActivityFixture creates its own pool when it is constructed, so rows never carry
 * over between fixtures. BerlinActivityTest pairs a fixture with a Berlin calendar and turns local
 * wall times into seconds since 1970.
 */
#pragma once

// A database with recorded activity written row by row, for the report and export tests.

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/activity_segment.h"
#include "core/calendar.h"
#include "core/project.h"
#include "core/tracked_app.h"
#include "db/pool.h"
#include "db/records.h"
#include "storage/schema.h"

namespace kelto::testing {

// Runs the schema migrator on the new in-memory pool before returning it, so the inserts that
// follow have their tables.
inline std::unique_ptr<db::Pool> openTestDatabase() {
    auto pool = db::Pool::inMemory();
    Schema::migrator().migrate(*pool);
    return pool;
}

// Describes one segment row; start and end are seconds since 1970 and are turned into dates by
// ActivityFixture::segment, and the optional fields are copied to the row unchanged.
struct SegmentSpec {
    std::string id{};
    std::string appID{};
    double start = 0;
    double end = 0;
    std::int64_t tzOffset = 0;
    std::optional<std::string> projectID{};
    std::optional<std::string> manualProjectID{};
    std::optional<ContextType> contextType{};
    std::optional<std::string> contextValue{};
    std::optional<std::string> contextDomain{};
    std::optional<std::string> contextRoot{};
    std::optional<std::string> windowTitle{};
    bool deleted = false;
};

class ActivityFixture {
public:
    db::Pool& pool() { return *pool_; }

    void app(const std::string& id, const std::string& name) {
        TrackedApp a;
        a.id = id;
        a.name = name;
        a.deviceID = "device-1";
        a.updatedHLC = "0";
        pool_->write([&](db::Connection& db) { db::insert(db, a); });
    }

    // Lets report tests create nested, deleted or archived projects; every project gets the same
    // colour.
    void project(const std::string& id, const std::string& name,
                 std::optional<std::string> parentID = std::nullopt, bool deleted = false,
                 bool archived = false) {
        Project p;
        p.id = id;
        p.parentID = std::move(parentID);
        p.name = name;
        p.colorHex = "#336699";
        p.archived = archived;
        p.deviceID = "device-1";
        p.updatedHLC = "0";
        p.deleted = deleted;
        pool_->write([&](db::Connection& db) { db::insert(db, p); });
    }

    // Copies projectID and manualProjectID exactly as given, so a test sets the resolved project
    // itself rather than having it derived from the manual one.
    void segment(const SegmentSpec& s) {
        ActivitySegment seg;
        seg.id = s.id;
        seg.appID = s.appID;
        seg.startedAt = dateFromSecondsSince1970(s.start);
        seg.endedAt = dateFromSecondsSince1970(s.end);
        seg.tzOffset = s.tzOffset;
        seg.contextType = s.contextType;
        seg.contextValue = s.contextValue;
        seg.contextDomain = s.contextDomain;
        seg.contextRoot = s.contextRoot;
        seg.windowTitle = s.windowTitle;
        seg.manualProjectID = s.manualProjectID;
        seg.projectID = s.projectID;
        seg.deviceID = "device-1";
        seg.updatedHLC = "0";
        seg.deleted = s.deleted;
        pool_->write([&](db::Connection& db) { db::insert(db, seg); });
    }

    // Writes a daily_rollup row with plain SQL rather than through a record type; day, device and
    // seconds are stored as passed.
    void rollup(const std::string& day, const std::string& device,
                const std::optional<std::string>& appID,
                const std::optional<std::string>& projectID, double seconds) {
        pool_->write([&](db::Connection& db) {
            db::execute(db,
                        "INSERT INTO daily_rollup (day, device_id, app_id, project_id, seconds) "
                        "VALUES (?, ?, ?, ?, ?)",
                        day, device, appID, projectID, seconds);
        });
    }

private:
    // Created by the default member initializer, so each fixture starts with a freshly migrated,
    // empty database.
    std::unique_ptr<db::Pool> pool_ = openTestDatabase();
};

// Report tests over such a database, with dates written in Berlin's wall time.
class BerlinActivityTest : public ::testing::Test {
protected:
    // Passes the body to the pool's read and returns whatever the body returns.
    template <class F>
    auto read(F&& body) {
        return fx.pool().read(std::forward<F>(body));
    }
    // Hour and minute default to 0, so at(y, m, d) is local midnight in Berlin; the result follows
    // Berlin's offset for that date, not UTC.
    double at(int y, int m, int d, int h = 0, int min = 0) {
        return secondsSince1970(berlin.date(y, m, d, h, min));
    }

    ActivityFixture fx;
    Calendar berlin{"Europe/Berlin", "de_DE"};
};

}  // namespace kelto::testing
