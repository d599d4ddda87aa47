#pragma once

// A temporary database file for the screens' model tests, with the few writes they set up:
// apps, segments (their rollups kept up to date) and projects; and a pool of one thread that a
// test can hold and settle for the models' work.

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "core/activity_segment.h"
#include "core/project.h"
#include "core/tracked_app.h"
#include "db/records.h"
#include "db/test_support.h"
#include "platform/fake/fake_system_info.h"
#include "shell/kit/environment.h"
#include "storage/app_database.h"
#include "storage/rollups.h"
#include "support/held_pool.h"
#include "support/scoped_environment.h"

namespace kelto::testing {

class ScreenDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        const auto file = folder.path() / "kelto.sqlite";
        database = std::make_unique<AppDatabase>(
            db::Pool::open(file, AppDatabase::configuration()), file, "Test",
            platform::FakeSystemInfo("Test", "Model1,1"));
    }

    // The clock and calendar the test sets; the work on `pool`.
    kit::Environment environment() {
        return {[this] { return now; }, [this] { return calendar; }, &pool};
    }

    void addApp(const std::string& id, const std::string& name) {
        TrackedApp a;
        a.id = id;
        a.name = name;
        a.deviceID = database->localDevice().id;
        a.updatedHLC = "0";
        database->writer().write([&](db::Connection& c) { db::insert(c, a); });
        apps_.insert(id);
    }

    // A segment of `app` (an app row named after it is added the first time), its day's
    // rollups rebuilt.
    void addSegment(const std::string& id, const std::string& app, Date start, double seconds,
                    std::optional<ContextType> type = ContextType::title,
                    std::optional<std::string> value = std::nullopt,
                    std::optional<std::string> title = std::nullopt,
                    std::optional<std::string> domain = std::nullopt,
                    std::optional<std::string> root = std::nullopt) {
        if (!apps_.contains(app)) addApp(app, app);
        ActivitySegment s;
        s.id = id;
        s.appID = app;
        s.startedAt = start;
        s.endedAt = start + seconds;
        s.tzOffset = calendar.secondsFromGMT(start);
        s.contextType = type;
        s.contextValue = value ? value : std::optional<std::string>("Window of " + id);
        s.contextDomain = std::move(domain);
        s.contextRoot = std::move(root);
        s.windowTitle = title;
        s.deviceID = database->localDevice().id;
        s.updatedHLC = "0";
        database->writer().write([&](db::Connection& c) {
            db::insert(c, s);
            Rollups::rebuild({s.dayKey()}, c);
        });
    }

    void addProject(const std::string& id, const std::string& name, bool archived = false,
                    std::optional<std::string> parentID = std::nullopt, int sortOrder = 0) {
        Project p;
        p.id = id;
        p.name = name;
        p.parentID = std::move(parentID);
        p.colorHex = "#3478F6";
        p.archived = archived;
        p.sortOrder = sortOrder;
        p.deviceID = database->localDevice().id;
        p.updatedHLC = "0";
        database->writer().write([&](db::Connection& c) { db::insert(c, p); });
        database->reloadRules();
    }

    // Makes every later write of activity fail, as a full disk or a broken file would.
    void failActivityWrites() {
        database->writer().write([](db::Connection& c) {
            db::execute(c,
                        "CREATE TRIGGER refuse BEFORE UPDATE ON activity_segment "
                        "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END");
        });
    }

    db::testing::TemporaryFolder folder;
    ScopedEnvironment home{{{"HOME", (folder.path() / "home").string()},
                            {"XDG_CONFIG_HOME", (folder.path() / "config").string()},
                            {"XDG_DATA_HOME", (folder.path() / "data").string()},
                            {"XDG_CACHE_HOME", (folder.path() / "cache").string()}}};
    std::unique_ptr<AppDatabase> database;
    Calendar calendar{"Europe/Berlin"};
    Date now = calendar.date(2024, 5, 14, 12);
    HeldPool pool;

private:
    std::set<std::string> apps_;
};

}  // namespace kelto::testing
