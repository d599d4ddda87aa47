/*
 * Builds project detail models over the shared screen database and waits for them to catch up with
 * stored data. SetUp adds a project store once the base fixture has its database; tests create
 * projects and add segments, then open a model with a shown project and a selection. open reads
 * every live project anew, so projects must exist before it is called. settle polls until the
 * model has loaded and its totals, rules and buckets equal a fresh read built from the same
 * request, and TearDown drops the model before waiting on the pool.
 */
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
    // Set in the constructor, before SetUp and any test body runs.
    ProjectDetailFixture() { now = calendar.date(2024, 5, 15, 12, 0, 0); }

    void SetUp() override {
        ScreenDatabase::SetUp();
        // The store needs the database made by the base SetUp, so it comes after it.
        store = std::make_unique<ProjectStore>(*database);
    }

    void TearDown() override {
        // The model goes first, then the wait lets work already handed to the pool finish.
        model.reset();
        pool.waitForDone();
    }

    // The year comes last because most tests use the default; at(5, 15) is the fixture's now.
    Date at(int month, int day, int hour = 12, int year = 2024) const {
        return calendar.date(year, month, day, hour, 0, 0);
    }

    Project project(const std::string& name, std::optional<std::string> parent = std::nullopt) {
        // Every project gets the same colour and no third argument; a parent may be given.
        return store->createProject(name, "#0090FF", std::nullopt, std::move(parent));
    }

    std::vector<Project> allProjects() {
        // Reads the live projects through the pool on each call.
        return database->pool().read(
            [](db::Connection& c) { return ProjectQueries::liveProjects(c); });
    }

    // A segment of `app` counted for `project`, with a window title as its context.
    ActivitySegment segment(const std::string& id, const std::string& app, Date start,
                            double seconds, std::optional<std::string> project) const {
        ActivitySegment s = ScreenDatabase::segment(id, app, start, seconds);
        // The window title copies the segment's context value, and the segment counts for the
        // given project, if any.
        s.windowTitle = s.contextValue;
        s.projectID = std::move(project);
        return s;
    }

    void add(const std::vector<ActivitySegment>& segments) { ScreenDatabase::store(segments); }
    // A predictable name per id, so tests can state the expected names.
    std::string appName(const std::string& id) const override { return "Name of " + id; }

    ProjectDetailModel& open(const Project& shown, PeriodSelection selection) {
        // Replaces any earlier model, and passes the live projects as they are when this is
        // called.
        model = std::make_unique<ProjectDetailModel>(*database, shown, allProjects(), selection,
                                                     environment());
        return *model;
    }

    // Waits until the model shows what a fresh read would give it.
    void settle() { settle(*model); }
    // Polls for up to 10,000 ms; each pass settles the pool, requires a loaded state, then builds
    // the request the model would from its project, included ids and selection and reads fresh
    // figures with it.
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
                // Totals are compared as seconds in order, and rules and buckets as whole values,
                // so any difference keeps the wait going.
                return totals == expected && observer.state().rules == fresh.rules &&
                       observer.state().buckets == fresh.figures.buckets;
            },
            10000));
    }

    std::unique_ptr<ProjectStore> store;
    std::unique_ptr<ProjectDetailModel> model;
};

}  // namespace kelto::testing
