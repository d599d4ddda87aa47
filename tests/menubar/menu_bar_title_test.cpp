/*
 * Tests MenuBarTitle over the MenuBarTest fixture's database, engine, defaults and model clock.
 * Each test picks a "menuBar.format" preference, drives tracking with passAt and the fixture
 * clock, and then reads the title's text. Reads run in the background, so a refresh is followed by
 * settleReads before the text is checked. The cases cover which formats give text, how today's
 * total joins stored and live time, when a project name shows, what starts a read, that a stale
 * read is dropped, and how a failing read is handled.
 */
#include <gtest/gtest.h>

#include "menu_bar_fixture.h"
#include "menubar/menu_bar_title.h"
#include "projects/project_fixture.h"

namespace kelto {
namespace {

using testing::kBase;
using testing::kUTC;

class MenuBarTitleTest : public testing::MenuBarTest {
protected:
    void SetUp() override {
        MenuBarTest::SetUp();
        // Built after the base SetUp, because the title keeps references to the fixture's
        // database, engine and defaults.
        title = std::make_unique<MenuBarTitle>(*database, *engine, defaults, modelClock());
    }
    void TearDown() override {
        // Released before the base TearDown so the title never outlives the objects it refers to.
        title.reset();
        MenuBarTest::TearDown();
    }

    std::optional<std::string> titleAfterRefresh() {
        title->refresh();
        // refresh only starts a read; settleReads lets it finish and deliver before the text is
        // taken.
        settleReads();
        return text();
    }
    std::optional<std::string> text() const {
        if (!title->text()) return std::nullopt;
        return title->text()->toStdString();
    }

    std::unique_ptr<MenuBarTitle> title;
};

TEST_F(MenuBarTitleTest, IconOrAnUnknownFormatShowsNoText) {
    // 7200 stored seconds plus 600 live seconds make 7800 s, which reads as 2h 10m once a known
    // format is set.
    store({earlier("s1", "org.mail", 7200)});
    passAt(0);
    clock = kBase + 600;
    EXPECT_EQ(titleAfterRefresh(), std::nullopt);  // unset
    // An unknown string and a value of the wrong type both leave the title without text, as "icon"
    // does.
    for (platform::DefaultsValue value : {platform::DefaultsValue(std::string("icon")),
                                          platform::DefaultsValue(std::string("today")),
                                          platform::DefaultsValue(std::int64_t{1})}) {
        defaults.set("menuBar.format", value);
        EXPECT_EQ(titleAfterRefresh(), std::nullopt);
    }
    defaults.set("menuBar.format", std::string("todayTotal"));
    EXPECT_EQ(titleAfterRefresh(), "2h 10m");
}

TEST_F(MenuBarTitleTest, TodayTotalCountsTheLiveActivityOnceAndFromMidnight) {
    defaults.set("menuBar.format", std::string("todayTotal"));
    passAt(0);
    // 59 s is under a minute and shows nothing; at 60 s the total first reads 1m.
    clock = kBase + 59;
    EXPECT_EQ(titleAfterRefresh(), std::nullopt);
    clock = kBase + 60;
    EXPECT_EQ(titleAfterRefresh(), "1m");

    // A flush stores the open segment's first seconds; they are not counted again.
    passAt(4);
    ASSERT_EQ(testing::storedSegments(*database).size(), 1u);
    // Counted once, 58 s shows nothing; if the 4 flushed seconds were added to the live ones it
    // would be 62 s and read 1m.
    clock = kBase + 58;
    EXPECT_EQ(titleAfterRefresh(), std::nullopt);

    // An activity begun before midnight counts from midnight.
    const Date midnight = kUTC.startOfDay(kBase) + 86400;
    origin = midnight - 300;
    // A different frontmost application, so the pass at the new origin records a fresh activity.
    workspace.setFrontmost(platform::RunningApplication{9, "org.night", "Night"});
    passAt(0);
    clock = midnight + 90;
    // Counted from midnight, 90 s reads 1m; counted from its start, 390 s would read 6m.
    EXPECT_EQ(titleAfterRefresh(), "1m");
}

TEST_F(MenuBarTitleTest, ProjectOnlyWhileTrackingAndOnlyALiveOne) {
    defaults.set("menuBar.format", std::string("project"));
    passAt(0);
    // Not saved yet.
    EXPECT_EQ(titleAfterRefresh(), std::nullopt);
    // This pass stores the segment, giving it an ID that the project update below can point at.
    passAt(4);
    const std::string segmentID = engine->current()->segmentID;
    // Each call rewrites project "p" with the given flags and points the current segment at it, in
    // one write.
    auto setProject = [&](const std::string& name, bool archived, bool deleted) {
        database->pool().write([&](db::Connection& c) {
            Project p;
            p.id = "p";
            p.name = name;
            p.archived = archived;
            p.deleted = deleted;
            db::save(c, p);
            db::execute(c, "UPDATE activity_segment SET project_id = 'p' WHERE id = ?",
                        segmentID);
        });
    };
    EXPECT_EQ(titleAfterRefresh(), std::nullopt);  // no project
    setProject("Client <b>A</b> & Co", false, false);
    // Markup in a name comes back exactly as stored.
    EXPECT_EQ(titleAfterRefresh(), "Client <b>A</b> & Co");
    setProject("Archived", true, false);
    // An archived project still names the title; only a deleted one (next) hides it.
    EXPECT_EQ(titleAfterRefresh(), "Archived");
    setProject("Gone", false, true);
    EXPECT_EQ(titleAfterRefresh(), std::nullopt);

    setProject("Client", false, false);
    EXPECT_EQ(titleAfterRefresh(), "Client");
    // Counts project-name queries; while paused the title must clear without running one.
    testing::StatementCounter reads(*database, "SELECT p.name");
    engine->pause(kDistantFuture);
    EXPECT_EQ(titleAfterRefresh(), std::nullopt);
    EXPECT_EQ(reads.count(), 0);
}

TEST_F(MenuBarTitleTest, AFormatChangeRefreshesAtOnceOtherPreferencesDoNot) {
    store({earlier("s1", "org.mail", 600)});
    defaults.set("menuBar.format", std::string("todayTotal"));
    // Started twice on purpose; the later checks show that a single read follows each trigger.
    title->start();
    title->start();
    settleReads();
    EXPECT_EQ(text(), "10m");

    // Counts today's-activity queries from here on.
    testing::StatementCounter reads(*database, "SELECT s.app_id");
    store({earlier("s2", "org.mail", 1200)});
    // Neither a new stored segment nor a change to another preference triggers a read, so the old
    // total stays.
    defaults.set("privacy.retentionDays", std::int64_t{30});
    settleReads();
    EXPECT_EQ(text(), "10m");
    EXPECT_EQ(reads.count(), 0);

    defaults.set("menuBar.format", std::string("icon"));
    EXPECT_EQ(text(), std::nullopt);  // at once, without a read
    // Switching back starts exactly one read, which now sees 600 + 1200 = 1800 s, shown as 30m.
    defaults.set("menuBar.format", std::string("todayTotal"));
    settleReads();
    EXPECT_EQ(text(), "30m");
    EXPECT_EQ(reads.count(), 1);
}

TEST_F(MenuBarTitleTest, StartedTwiceEachStatusNoticeRefreshesOnce) {
    defaults.set("menuBar.format", std::string("project"));
    passAt(0);
    passAt(4);
    auto name = [&](const std::string& project) {
        database->pool().write([&](db::Connection& c) {
            Project p;
            p.id = "p";
            p.name = project;
            db::save(c, p);
            db::execute(c, "UPDATE activity_segment SET project_id = 'p'");
        });
    };
    name("Client");
    title->start();
    title->start();
    settleReads();
    ASSERT_EQ(text(), "Client");

    // Renamed behind the title's back: the engine's next status notice shows it, with one read.
    name("Renamed");
    testing::StatementCounter reads(*database, "SELECT p.name");
    emit engine->statusChanged();
    settleReads();
    EXPECT_EQ(text(), "Renamed");
    // One read despite two start calls, so each start did not add its own connection.
    EXPECT_EQ(reads.count(), 1);
}

TEST_F(MenuBarTitleTest, AReadOvertakenByAFormatChangeIsDropped) {
    store({earlier("s1", "org.mail", 600)});
    defaults.set("menuBar.format", std::string("todayTotal"));
    title->start();
    settleReads();
    ASSERT_EQ(text(), "10m");

    // Blocks the read thread, so the refresh below cannot finish before the format changes.
    holdReads();
    store({earlier("s2", "org.mail", 1200)});
    title->refresh();  // waits behind the held thread
    defaults.set("menuBar.format", std::string("icon"));
    EXPECT_EQ(text(), std::nullopt);
    releaseReads();
    settleReads();
    // The held read would give 30m, but it was requested under the old format and its result is
    // discarded.
    EXPECT_EQ(text(), std::nullopt);
}

TEST_F(MenuBarTitleTest, AFailingReadLeavesTheLiveActivityAndIsLogged) {
    defaults.set("menuBar.format", std::string("todayTotal"));
    store({earlier("s1", "org.mail", 600)});
    passAt(0);
    clock = kBase + 120;
    // Renaming the table makes the stored-activity query fail.
    database->pool().write([](db::Connection& c) { c.exec("ALTER TABLE app RENAME TO gone"); });
    testing::LogCapture log("database");
    // The live 120 s still shows as 2m, and the failure is logged exactly once.
    EXPECT_EQ(titleAfterRefresh(), "2m");
    EXPECT_EQ(log.occurrences("[error] Could not read today's activity"), 1) << log.text();
}

}  // namespace
}  // namespace kelto
