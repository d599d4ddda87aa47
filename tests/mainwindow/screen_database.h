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
#include <vector>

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

    // A segment of `app` with "Window of <id>" as its title context, not yet stored.
    ActivitySegment segment(const std::string& id, const std::string& app, Date start,
                            double seconds) const {
        ActivitySegment s;
        s.id = id;
        s.appID = app;
        s.startedAt = start;
        s.endedAt = start + seconds;
        s.tzOffset = calendar.secondsFromGMT(start);
        s.contextType = ContextType::title;
        s.contextValue = "Window of " + id;
        s.deviceID = database->localDevice().id;
        s.updatedHLC = "0";
        return s;
    }

    // Stores the segments, an app row named `appName(id)` for each new app, and rebuilds the
    // rollups of their days.
    void store(const std::vector<ActivitySegment>& segments) {
        for (const auto& s : segments) {
            if (!apps_.contains(s.appID)) addApp(s.appID, appName(s.appID));
        }
        database->writer().write([&](db::Connection& c) {
            std::set<std::string> days;
            for (const auto& s : segments) {
                db::insert(c, s);
                days.insert(s.dayKey());
            }
            Rollups::rebuild(days, c);
        });
    }

    virtual std::string appName(const std::string& id) const { return id; }

    // A segment of `app` with the given context, stored.
    void addSegment(const std::string& id, const std::string& app, Date start, double seconds,
                    std::optional<ContextType> type = ContextType::title,
                    std::optional<std::string> value = std::nullopt,
                    std::optional<std::string> title = std::nullopt,
                    std::optional<std::string> domain = std::nullopt,
                    std::optional<std::string> root = std::nullopt) {
        ActivitySegment s = segment(id, app, start, seconds);
        s.contextType = type;
        if (value) s.contextValue = std::move(value);
        s.contextDomain = std::move(domain);
        s.contextRoot = std::move(root);
        s.windowTitle = std::move(title);
        store({s});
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
