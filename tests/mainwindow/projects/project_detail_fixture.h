#pragma once

// A project detail over a temporary database file, on Wednesday 15 May 2024 at noon in Berlin,
// with a clock and calendar the test sets, its own home folder and one thread for the model's
// loads. Segments are stored with the project they count for and the rollups rebuilt.

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/activity_segment.h"
#include "core/tracked_app.h"
#include "db/records.h"
#include "db/test_support.h"
#include "mainwindow/projects/project_detail_model.h"
#include "platform/fake/fake_system_info.h"
#include "projects/project_queries.h"
#include "projects/project_store.h"
#include "shell/kit/environment.h"
#include "storage/app_database.h"
#include "storage/rollups.h"
#include "support/held_pool.h"
#include "support/scoped_environment.h"

namespace kelto::testing {

class ProjectDetailFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const auto file = folder.path() / "kelto.sqlite";
        database = std::make_unique<AppDatabase>(
            db::Pool::open(file, AppDatabase::configuration()), file, "Test",
            platform::FakeSystemInfo("Test", "Model1,1"));
        store = std::make_unique<ProjectStore>(*database);
    }

    void TearDown() override {
        model.reset();
        pool.waitForDone();
    }

    kit::Environment environment() {
        return {[this] { return now; }, [this] { return calendar; }, &pool};
    }

    Date at(int month, int day, int hour = 12, int year = 2024) const {
        return calendar.date(year, month, day, hour, 0, 0);
    }

    Project project(const std::string& name, std::optional<std::string> parent = std::nullopt) {
        return store->createProject(name, "#0090FF", std::nullopt, std::move(parent));
    }

    std::vector<Project> allProjects() {
        return database->pool().read(
            [](db::Connection& c) { return ProjectQueries::liveProjects(c); });
    }

    // A segment of `app` counted for `project`, with a window title as its context unless one
    // is given.
    ActivitySegment segment(const std::string& id, const std::string& app, Date start,
                            double seconds, std::optional<std::string> project) {
        ActivitySegment s;
        s.id = id;
        s.appID = app;
        s.startedAt = start;
        s.endedAt = start + seconds;
        s.tzOffset = calendar.secondsFromGMT(start);
        s.contextType = ContextType::title;
        s.contextValue = "Window of " + id;
        s.windowTitle = s.contextValue;
        s.projectID = std::move(project);
        s.deviceID = database->localDevice().id;
        s.updatedHLC = "0";
        return s;
    }

    void add(const std::vector<ActivitySegment>& segments) {
        database->writer().write([&](db::Connection& c) {
            for (const auto& s : segments) {
                if (!db::fetchOne<std::string>(c, "SELECT id FROM app WHERE id = ?", s.appID)) {
                    TrackedApp a;
                    a.id = s.appID;
                    a.name = "Name of " + s.appID;
                    a.deviceID = database->localDevice().id;
                    a.updatedHLC = "0";
                    db::insert(c, a);
                }
                db::insert(c, s);
            }
            Rollups::rebuildAll(c);
        });
    }

    ProjectDetailModel& open(const Project& shown, PeriodSelection selection) {
        model = std::make_unique<ProjectDetailModel>(*database, shown, allProjects(), selection,
                                                     environment());
        return *model;
    }

    // Waits until the model shows what a fresh read would give it.
    void settle() { settle(*model); }
    void settle(const ProjectDetailModel& observer) {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                pool.settle();
                if (!observer.state().loaded) return false;
                const auto request = ProjectDetailRequest::make(
                    observer.projectID(), observer.includedIDs(), observer.state().selection, now,
                    calendar);
                const auto fresh = database->pool().read([&](db::Connection& c) {
                    return ProjectDetailModel::read(c, request, observer.state().selection,
                                                    calendar);
                });
                std::vector<double> totals;
                for (const auto& card : observer.state().totals) totals.push_back(card.seconds);
                std::vector<double> expected;
                for (const auto& [period, seconds] : fresh.totals) expected.push_back(seconds);
                return totals == expected && observer.state().rules == fresh.rules &&
                       observer.state().buckets == fresh.figures.buckets;
            },
            10000));
    }

    db::testing::TemporaryFolder folder;
    ScopedEnvironment home{{{"HOME", (folder.path() / "home").string()},
                            {"XDG_CONFIG_HOME", (folder.path() / "config").string()},
                            {"XDG_DATA_HOME", (folder.path() / "data").string()},
                            {"XDG_CACHE_HOME", (folder.path() / "cache").string()}}};
    std::unique_ptr<AppDatabase> database;
    std::unique_ptr<ProjectStore> store;
    Calendar calendar{"Europe/Berlin"};
    Date now = calendar.date(2024, 5, 15, 12, 0, 0);
    HeldPool pool;
    std::unique_ptr<ProjectDetailModel> model;
};

}  // namespace kelto::testing
