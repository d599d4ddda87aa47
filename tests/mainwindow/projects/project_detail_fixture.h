#pragma once

// A project detail over the screens' temporary database on Wednesday 15 May 2024 at noon in
// Berlin, with a project store. Segments are stored with the project they count for and the
// rollups rebuilt.

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "mainwindow/projects/project_detail_model.h"
#include "mainwindow/screen_database.h"
#include "projects/project_queries.h"
#include "projects/project_store.h"

namespace kelto::testing {

class ProjectDetailFixture : public ScreenDatabase {
protected:
    ProjectDetailFixture() { now = calendar.date(2024, 5, 15, 12, 0, 0); }

    void SetUp() override {
        ScreenDatabase::SetUp();
        store = std::make_unique<ProjectStore>(*database);
    }

    void TearDown() override {
        model.reset();
        pool.waitForDone();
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

    // Stores the segments, an app named "Name of <id>" for each new app.
    void add(const std::vector<ActivitySegment>& segments) {
        for (const auto& s : segments) {
            if (apps.insert(s.appID).second) addApp(s.appID, "Name of " + s.appID);
        }
        database->writer().write([&](db::Connection& c) {
            for (const auto& s : segments) db::insert(c, s);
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

    std::unique_ptr<ProjectStore> store;
    std::set<std::string> apps;
    std::unique_ptr<ProjectDetailModel> model;
};

}  // namespace kelto::testing
