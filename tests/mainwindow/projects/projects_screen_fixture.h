/*
 * Each projects-screen test gets its own AppDatabase and a HeldPool that carries the model's
 * writes, so a test can stop an action in flight. The helpers write projects, segments and
 * refusing triggers straight through the database writer. start() builds a ProjectsScreenModel
 * over that database, the shared PastActivityUpdates and an environment that reads now and
 * calendar. settle() drains the pool and then waits until the model's data equals a fresh read.
 * TearDown and SetUp may be called in that order inside one test to start over, while pastActivity
 * lives on across them.
 */
#pragma once

// A projects screen model over a temporary database file, with a fixed clock and calendar and
// one write thread the test can hold. HOME and the XDG folders point into the test's folder.

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/project.h"
#include "db/records.h"
#include "db/test_support.h"
#include "mainwindow/projects/projects_screen_model.h"
#include "platform/fake/fake_system_info.h"
#include "shell/kit/environment.h"
#include "shell/past_activity_updates.h"
#include "storage/app_database.h"
#include "storage/rollups.h"
#include "storage/storage_test_support.h"
#include "support/held_pool.h"
#include "support/scoped_environment.h"

namespace kelto::testing {

class ProjectsScreenFixture : public ::testing::Test {
protected:
    // files_ is incremented before the name is built, so the first run uses kelto1.sqlite and
    // every later SetUp in the same test opens a new, empty file.
    void SetUp() override {
        // A fresh file each time, so a test may start over in a loop of cases.
        const auto file = folder.path() / ("kelto" + std::to_string(++files_) + ".sqlite");
        database = std::make_unique<AppDatabase>(
            db::Pool::open(file, AppDatabase::configuration()), file, "Test",
            platform::FakeSystemInfo("Test", "Model1,1"));
    }

    // Releases held writes before the model goes, so a test that ended while holding them leaves
    // no queued work blocked, then waits for every write before a following SetUp.
    void TearDown() override {
        writes.release();
        model.reset();
        writes.waitForDone();
    }

    // The lambdas capture this and do not copy the values, so the model sees now and calendar as
    // they are at each call; its writes run on the held pool.
    kit::Environment environment() {
        return {[this] { return now; }, [this] { return calendar; }, &writes};
    }

    // Replaces any earlier model. Loading runs through the pool, so right after start()
    // state().data is not loaded yet and settle() is needed.
    ProjectsScreenModel& start(Period period = Period::week) {
        model = std::make_unique<ProjectsScreenModel>(*database, pastActivity, environment());
        model->setSelection({period, now});
        return *model;
    }

    // A direct read over the days the model's current selection covers; settle() compares the
    // model's data against this.
    ProjectsData stored() {
        const auto days = model->state().selection.dayRange(calendar);
        return database->pool().read(
            [&](db::Connection& c) { return ProjectsScreenModel::read(c, days, now); });
    }

    // Lets the writes finish and waits until the model shows what the database holds.
    void settle() {
        writes.settle();
        // Compares whole ProjectsData values for up to ten seconds, so it passes only once every
        // field the model shows matches the database.
        ASSERT_TRUE(QTest::qWaitFor([&] { return model->state().data == stored(); }, 10000));
    }

    // sortOrder counts up across the fixture's projects, so they sort in the order they were
    // added. Each row carries the local device's id and an HLC of "0".
    Project addProject(const std::string& id, const std::string& name,
                       std::optional<std::string> parentID = std::nullopt, bool archived = false) {
        Project p;
        p.id = id;
        p.name = name;
        p.parentID = std::move(parentID);
        p.colorHex = "#0090FF";
        p.archived = archived;
        p.sortOrder = ++order_;
        p.deviceID = database->localDevice().id;
        p.updatedHLC = "0";
        database->writer().write([&](db::Connection& c) { db::insert(c, p); });
        database->reloadRules();
        return p;
    }

    // `seconds` of work `daysAgo` days before now, in the folder `root` (none: no folder), on
    // the project when given; the rollups are rebuilt.
    void work(const std::string& id, double daysAgo, double seconds,
              std::optional<std::string> root = std::nullopt,
              std::optional<std::string> projectID = std::nullopt) {
        // The segment ends daysAgo whole 86 400-second days before now and starts `seconds`
        // earlier: work("s1", 1, 600) ends 86 400 s before now and starts at 87 000 s before it.
        auto s = segment(id, "com.editor", secondsSince1970(now) - daysAgo * 86400 - seconds,
                         seconds);
        // A root turns the segment into a folder context with that root and no domain, which is
        // how the tests produce folder suggestions.
        if (root) {
            s.contextType = ContextType::folder;
            s.contextValue = root;
            s.contextDomain.reset();
            s.contextRoot = root;
        }
        s.projectID = std::move(projectID);
        s.deviceID = database->localDevice().id;
        s.updatedHLC = "0";
        // The rollups are rebuilt in the same write as the insert, so the rolled-up seconds the
        // model reads include the new segment.
        database->writer().write([&](db::Connection& c) {
            db::insert(c, s);
            Rollups::rebuildAll(c);
        });
    }

    // Installs a BEFORE trigger that aborts with `message`, so every later event of that kind on
    // the table fails with it. The trigger is named after the table, so a second refusal on the
    // same table clashes on the name.
    void refuse(const std::string& event, const std::string& table, const std::string& message) {
        database->writer().write([&](db::Connection& c) {
            c.exec("CREATE TRIGGER refuse_" + table + " BEFORE " + event + " ON " + table +
                   " BEGIN SELECT RAISE(ABORT, '" + message + "'); END");
        });
    }

    // A project marked deleted reads as absent, the same as one that was never stored.
    std::optional<Project> storedProject(const std::string& id) {
        return database->pool().read([&](db::Connection& c) {
            return db::fetchOne<Project>(c, "SELECT * FROM project WHERE id = ? AND deleted = 0",
                                         id);
        });
    }

    db::testing::TemporaryFolder folder;
    // Built after folder and undone before it, so the variables point into a folder that exists
    // for the fixture's whole lifetime.
    ScopedEnvironment home{{{"HOME", (folder.path() / "home").string()},
                            {"XDG_DATA_HOME", (folder.path() / "data").string()},
                            {"XDG_CONFIG_HOME", (folder.path() / "config").string()},
                            {"XDG_CACHE_HOME", (folder.path() / "cache").string()}}};
    std::unique_ptr<AppDatabase> database;
    Calendar calendar{"Europe/Berlin", "en_US"};
    // The fixed instant the clock returns; work() counts days back from it, and start() selects
    // the period around it.
    Date now = calendar.date(2024, 5, 15, 15, 0);
    HeldPool writes;
    PastActivityUpdates pastActivity;
    std::unique_ptr<ProjectsScreenModel> model;

private:
    double order_ = 0;
    int files_ = 0;
};

}  // namespace kelto::testing
