#include <gtest/gtest.h>

#include <QTimer>

#include <functional>
#include <future>
#include <thread>

#include "engine_fixture.h"
#include "storage/data_maintenance.h"
#include "storage/default_ignores.h"

namespace kelto {
namespace {

using Kind = TrackingStatus::Kind;
using platform::RunningApplication;
using testing::EngineTest;
using testing::kBase;
using testing::statusOf;
using testing::storedSegments;
using Spans = std::vector<std::pair<double, double>>;

TEST_F(EngineTest, TracksTheFrontmostAppAndSavesWhatTheBuilderEmits) {
    workspace.setFrontmost(RunningApplication{7, "org.editor", " Editor\n\u200B"});
    provider->answer(ActivityContext::title("Notes"));
    EXPECT_EQ(engine->status(), statusOf(Kind::starting));

    passAt(0);
    EXPECT_EQ(engine->status(), statusOf(Kind::tracking));
    ASSERT_TRUE(engine->current());
    EXPECT_EQ(engine->current()->appID, "org.editor");
    EXPECT_EQ(engine->current()->appName, "Editor");
    EXPECT_EQ(engine->current()->title, "Notes");
    EXPECT_EQ(engine->current()->startedAt, kBase);
    EXPECT_EQ(provider->asked(), (std::vector<AppIdentity>{{7, "org.editor", "Editor"}}));
    EXPECT_EQ(engine->revision(), 0);

    passAt(2);  // only extends: nothing to notify
    EXPECT_EQ(currentNotices, 1);
    EXPECT_EQ(engine->revision(), 0);
    passAt(4);
    EXPECT_EQ(engine->revision(), 1);
    EXPECT_EQ(storedSpans(), (Spans{{0, 4}}));
    EXPECT_EQ(testing::storedApps(*database).at(0).name, "Editor");

    // A blank name gives way to the app id, shown and stored.
    workspace.setFrontmost(RunningApplication{8, "org.blank", " \t"});
    provider->answer(std::nullopt);
    passAt(6);
    passAt(10);
    EXPECT_EQ(engine->current()->appName, "org.blank");
    EXPECT_EQ(engine->current()->title, std::nullopt);
    EXPECT_EQ(testing::storedApps(*database).at(0).name, "org.blank");
    EXPECT_EQ(storedSegments(*database).back().contextType, ContextType::none);
}

TEST_F(EngineTest, RequestsDuringAPassGiveExactlyOneMorePass) {
    provider->hold();
    engine->start();
    QCoreApplication::processEvents();
    provider->waitAsked(1);
    engine->start();  // no second timer, observers or pass
    for (int i = 0; i < 5; ++i) engine->refresh();
    for (int i = 0; i < 3; ++i) workspace.activate(RunningApplication{9, "org.other", "Other"});
    engine->resume();
    QCoreApplication::processEvents();
    EXPECT_EQ(passes, 1);

    auto timers = engine->findChildren<QTimer*>();
    ASSERT_EQ(timers.size(), 1);
    EXPECT_TRUE(timers[0]->isActive());
    EXPECT_EQ(timers[0]->interval(), 3600 * 1000);
    EXPECT_EQ(timers[0]->timerType(), Qt::CoarseTimer);

    provider->release();
    settle();
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(provider->asked().size(), 2u);
    EXPECT_EQ(engine->current()->appID, "org.other");
}

TEST_F(EngineTest, SuspensionsCountPerReasonAndEndTheOpenSegment) {
    engine->start();
    settle();
    passAt(4);
    clock = kBase + 6;
    emit system.screenIsLocked();
    EXPECT_EQ(engine->status(), statusOf(Kind::suspended));
    EXPECT_EQ(engine->current(), std::nullopt);
    flush();
    EXPECT_EQ(storedSpans(), (Spans{{0, 6}}));

    emit system.screensDidSleep();
    emit system.screensDidSleep();
    const int before = passes;
    passAt(8);  // ends at its first step
    emit system.screenIsUnlocked();
    settle();
    EXPECT_EQ(passes, before);
    EXPECT_EQ(engine->status(), statusOf(Kind::suspended));

    clock = kBase + 20;
    emit system.screensDidWake();  // the last reason ends: one pass
    settle();
    EXPECT_EQ(passes, before + 1);
    EXPECT_EQ(engine->status(), statusOf(Kind::tracking));
    EXPECT_EQ(engine->current()->startedAt, kBase + 20);
}

TEST_F(EngineTest, WhatChangesDuringAFetchDropsItsResult) {
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
        TrackingStatus status;
    };
    const Case cases[] = {
        {"system sleep", [&] { emit system.willSleep(); }, statusOf(Kind::suspended)},
        {"pause", [&] { engine->pause(kBase + 600); }, TrackingStatus::paused(kBase + 600)},
        {"work hours reloaded", [&] { workHoursOnTuesday(11 * 60, 12 * 60); },
         statusOf(Kind::starting)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine.reset();
        database = testing::memoryDatabase();
        provider = std::make_shared<testing::ScriptedProvider>();
        makeEngine();
        provider->hold();
        engine->start();
        QCoreApplication::processEvents();
        provider->waitAsked(1);
        c.meanwhile();
        provider->release();
        settle();
        EXPECT_EQ(engine->status(), c.status);
        EXPECT_EQ(engine->current(), std::nullopt);
        engine->stop();
        flush();
        EXPECT_TRUE(storedSegments(*database).empty());
    }
}

TEST_F(EngineTest, IdleTimeCutsTheOpenSegmentBackToTheLastInput) {
    passAt(0);
    passAt(4);
    passAt(10);
    idle = 400;
    passAt(500);
    EXPECT_EQ(engine->status(), statusOf(Kind::idle));
    EXPECT_EQ(engine->current(), std::nullopt);
    EXPECT_EQ(storedSpans(), (Spans{{0, 100}}));
    const int saved = engine->revision();
    passAt(502);  // still idle: nothing changes
    EXPECT_EQ(engine->revision(), saved);

    idle = 0;
    passAt(510);
    passAt(514);
    idle = 1e12;  // away since before it began: the segment saved meanwhile goes
    passAt(520);
    EXPECT_EQ(storedSpans(), (Spans{{0, 100}}));
}

// Nothing after the user's last input counts, whatever came to the front meanwhile: the cut
// reaches back into segments closed since, and one that began after it keeps nothing.
TEST_F(EngineTest, TimeAwayNeverCounts) {
    struct Case {
        const char* name;
        double mailAt;         // Mail comes to the front
        double screenSaverAt;  // then the screen saver
        double lastInput;
        Spans spans;
    };
    const double never = 1e9;
    const Case cases[] = {
        {"a window comes to the front after the last input", 14, never, 10, {{0, 10}}},
        {"the pass after the last click brings it", 14, never, 14, {{0, 14}}},
        {"the screen saver comes to the front", never, 20, 10, {{0, 10}}},
        {"a window comes and goes", 14, 50, 10, {{0, 10}}},
        {"input after the switch keeps what came before", 14, never, 20, {{0, 14}, {14, 20}}},
    };
    auto c60 = configuration();
    c60.idleThreshold = 60;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine.reset();
        database = testing::memoryDatabase();
        makeEngine(c60);
        for (double t = 0; t <= c.lastInput + 60; t += 2) {
            workspace.setFrontmost(t >= c.screenSaverAt
                                       ? RunningApplication{9, "xscreensaver", "xscreensaver"}
                                   : t >= c.mailAt ? RunningApplication{8, "org.mail", "Mail"}
                                                   : RunningApplication{7, "org.editor", "Editor"});
            idle = std::max(0.0, t - c.lastInput);
            passAt(t);
        }
        EXPECT_EQ(engine->status(), statusOf(Kind::idle));
        EXPECT_EQ(storedSpans(), c.spans);
        double recorded = 0;
        for (const auto& [start, end] : c.spans) recorded += end - start;
        EXPECT_EQ(testing::readOne<double>(*database,
                                           "SELECT COALESCE(SUM(seconds), 0) FROM daily_rollup"),
                  recorded);
    }
}

TEST_F(EngineTest, IgnoredAndMissingAppsEndTheOpenSegment) {
    ignore(IgnoreKind::app, "COM.chat");
    struct Case {
        const char* name;
        std::optional<RunningApplication> app;
        TrackingStatus status;
    };
    const Case cases[] = {
        {"login window", RunningApplication{1, "com.apple.loginwindow", "loginwindow"},
         TrackingStatus::ignoredApp("loginwindow")},
        {"screen saver", RunningApplication{1, "com.apple.ScreenSaver.Engine", "ScreenSaver"},
         TrackingStatus::ignoredApp("ScreenSaver")},
        {"a Linux lock screen", RunningApplication{1, "i3lock", "i3lock"},
         TrackingStatus::ignoredApp("i3lock")},
        {"this program's window class", RunningApplication{1, "Kelto", "Kelto"},
         TrackingStatus::ignoredApp("Kelto")},
        {"this program", RunningApplication{1, "kelto", "Kelto"},
         TrackingStatus::ignoredApp("Kelto")},
        {"ignore rule", RunningApplication{1, "com.chat", "Chat"},
         TrackingStatus::ignoredApp("Chat")},
        {"ignore rule, blank name", RunningApplication{1, "com.chat", "\n"},
         TrackingStatus::ignoredApp("com.chat")},
        {"no app id", RunningApplication{1, std::nullopt, "Window"},
         statusOf(Kind::noFrontmostApp)},
        {"no frontmost app", std::nullopt, statusOf(Kind::noFrontmostApp)},
    };
    double t = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        workspace.setFrontmost(RunningApplication{7, "org.editor", "Editor"});
        passAt(t);
        passAt(t + 4);
        const auto asked = provider->asked().size();
        workspace.setFrontmost(c.app);
        passAt(t + 6);
        EXPECT_EQ(engine->status(), c.status);
        EXPECT_EQ(engine->current(), std::nullopt);
        EXPECT_EQ(storedSpans().back(), std::make_pair(t, t + 6));
        EXPECT_EQ(provider->asked().size(), asked);
        t += 100;
    }
    for (const auto& s : storedSegments(*database)) EXPECT_EQ(s.appID, "org.editor");
}

// A start that could not store the default ignore rules (another program held the lock): the
// password manager in front is ignored from the first sample on, and the next save stores the
// rules, which keep it ignored.
TEST_F(EngineTest, DefaultIgnoresAStartCouldNotStoreAreInForceAndGoWithTheNextSave) {
    database->deferDefaultIgnores();
    const RunningApplication keepass{3, "org.keepassxc.KeePassXC", "KeePassXC"};
    workspace.setFrontmost(keepass);
    passAt(0);
    EXPECT_EQ(engine->status(), TrackingStatus::ignoredApp("KeePassXC"));
    EXPECT_EQ(testing::readOne<std::int64_t>(*database, "SELECT COUNT(*) FROM ignore_rule"), 0);

    workspace.setFrontmost(RunningApplication{7, "org.editor", "Editor"});
    passAt(10);
    passAt(20);
    workspace.setFrontmost(keepass);
    passAt(30);
    passAt(40);
    EXPECT_EQ(engine->status(), TrackingStatus::ignoredApp("KeePassXC"));
    EXPECT_FALSE(database->defaultIgnoresDeferred());
    EXPECT_FALSE(database->gates().current()->defaultIgnoresPending);
    EXPECT_EQ(testing::readOne<std::int64_t>(*database, "SELECT COUNT(*) FROM ignore_rule"),
              static_cast<std::int64_t>(DefaultIgnores::apps.size()));
    for (const auto& s : storedSegments(*database)) EXPECT_EQ(s.appID, "org.editor");
    EXPECT_EQ(storedSpans(), (std::vector<std::pair<double, double>>{{10, 30}}));
}

// A browser of the Chromium family that started before the accessibility bus was switched on
// is not on it and gives no page: the engine names it while it is in front without a page.
TEST_F(EngineTest, NamesTheBrowserInFrontThatIsNotOnTheAccessibilityBus) {
    auto offTheBus = platform::FakeElement::make();
    offTheBus->setSource(platform::ElementSource::windowSystem);
    accessibility->setApplication(9, offTheBus);
    int notices = 0;
    QObject::connect(engine.get(), &TrackingEngine::browserToRestartChanged, [&] { ++notices; });
    const struct {
        const char* name;
        RunningApplication app;
        bool busOn;
        std::optional<ActivityContext> page;
        std::optional<std::string> expected;
    } cases[] = {
        {"not on the bus", {9, "chromium", "Chromium"}, true, std::nullopt, "Chromium"},
        {"still not", {9, "chromium", "Chromium"}, true, std::nullopt, "Chromium"},
        {"the bus off", {9, "chromium", "Chromium"}, false, std::nullopt, std::nullopt},
        {"another application", {7, "org.editor", "Editor"}, true, std::nullopt, std::nullopt},
        {"a browser on the bus", {8, "google-chrome", "Chrome"}, true, std::nullopt, std::nullopt},
        {"a page", {9, "chromium", "Chromium"}, true, ActivityContext::title("Page"), std::nullopt},
    };
    double t = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        workspace.setFrontmost(c.app);
        accessibility->setTrusted(c.busOn);
        provider->answer(c.page);
        passAt(t += 2);
        EXPECT_EQ(engine->browserToRestart(), c.expected);
    }
    EXPECT_EQ(notices, 2);
}

TEST_F(EngineTest, IgnoredContextsEndTheOpenSegment) {
    ignore(IgnoreKind::path, "~/secret");
    ignore(IgnoreKind::domain, "news.example");
    struct Case {
        const char* name;
        ActivityContext context;
        IgnoreKind kind;
    };
    ActivityContext inRoot{ContextType::file, "~/notes/a.md", std::nullopt, "~/secret", "a.md"};
    ActivityContext page{ContextType::url, "https://www.news.example/today", "news.example",
                         std::nullopt, "Today"};
    const Case cases[] = {
        {"project root under an ignored folder", inRoot, IgnoreKind::path},
        {"ignored website", page, IgnoreKind::domain},
    };
    double t = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        provider->answer(ActivityContext::title("Work"));
        passAt(t);
        passAt(t + 4);
        provider->answer(c.context);
        passAt(t + 6);
        EXPECT_EQ(engine->status(), TrackingStatus::ignoredContext(c.kind));
        EXPECT_EQ(engine->current(), std::nullopt);
        EXPECT_EQ(storedSpans().back(), std::make_pair(t, t + 6));
        t += 100;
    }
    // Another page of the same browser is recorded.
    provider->answer(ActivityContext{ContextType::url, "https://docs.example/", "docs.example",
                                     std::nullopt, "Docs"});
    passAt(t);
    EXPECT_EQ(engine->status(), statusOf(Kind::tracking));
}

TEST(TrackingEngine, DisplayNamesAreTrimmedOrFallBackToTheAppID) {
    struct Case {
        std::optional<std::string> name;
        std::string shown;
    };
    const Case cases[] = {
        {std::nullopt, "org.app"},    {"", "org.app"},
        {" \t\n\u2028", "org.app"},   {"\x01Mail\u200B", "Mail"},
        {" Mail  App ", "Mail  App"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrackingEngine::displayName(c.name, "org.app"), c.shown) << c.shown;
    }
}

TEST(IgnoreSubject, ContextsGiveTheirPathsOrTheirDomain) {
    ActivityContext file{ContextType::file, "~/p/a.txt", std::nullopt, "~/p", "a.txt"};
    EXPECT_EQ(ignoreSubject(file, "app").paths, (std::vector<std::string>{"~/p/a.txt", "~/p"}));
    ActivityContext folder{ContextType::folder, "~/p", std::nullopt, std::nullopt, std::nullopt};
    EXPECT_EQ(ignoreSubject(folder, "app").paths, (std::vector<std::string>{"~/p"}));
    ActivityContext url{ContextType::url, "https://a.example/", "a.example", "~/p", "A"};
    EXPECT_EQ(ignoreSubject(url, "app"), (IgnoreSubject{"app", "a.example", {}}));
    EXPECT_EQ(ignoreSubject(*ActivityContext::title("T"), "app"), (IgnoreSubject{"app"}));
}

TEST_F(EngineTest, OutsideWorkHoursTracksOnlyDuringATrackAnywayPeriod) {
    workHoursOnTuesday(11 * 60, 12 * 60);
    passAt(0);
    EXPECT_EQ(engine->status(), TrackingStatus::outsideWorkHours(kBase + 3600));
    EXPECT_EQ(engine->current(), std::nullopt);

    engine->trackAnyway(60);
    settle();
    EXPECT_EQ(engine->trackAnywayUntil(), kBase + 60);
    EXPECT_EQ(storedSetting("tracking.trackAnywayUntil"), kBase + 60);
    EXPECT_EQ(engine->status(), statusOf(Kind::tracking));
    for (double t = 2; t < 60; t += 2) passAt(t);

    passAt(61);  // the period has ended
    EXPECT_EQ(engine->trackAnywayUntil(), std::nullopt);
    EXPECT_EQ(storedSetting("tracking.trackAnywayUntil"), std::nullopt);
    EXPECT_EQ(engine->status(), TrackingStatus::outsideWorkHours(kBase + 3600));
    EXPECT_EQ(storedSpans(), (Spans{{0, 61}}));

    passAt(3600);  // work hours begin
    EXPECT_EQ(engine->status(), statusOf(Kind::tracking));
}

TEST_F(EngineTest, APauseOutlivesTheEngineUntilItEnds) {
    passAt(0);
    passAt(4);
    clock = kBase + 5;
    engine->pause(kBase + 600);
    EXPECT_EQ(engine->status(), TrackingStatus::paused(kBase + 600));
    flush();
    EXPECT_EQ(storedSpans(), (Spans{{0, 5}}));
    EXPECT_EQ(storedSetting("tracking.pausedUntil"), kBase + 600);
    passAt(10);
    EXPECT_EQ(engine->current(), std::nullopt);

    makeEngine();
    EXPECT_EQ(engine->pausedUntil(), kBase + 600);
    EXPECT_EQ(engine->status(), statusOf(Kind::starting));

    clock = kBase + 700;  // passed by the next start: dropped in memory only
    makeEngine();
    EXPECT_EQ(engine->pausedUntil(), std::nullopt);
    EXPECT_EQ(storedSetting("tracking.pausedUntil"), kBase + 600);
    passAt(700);
    EXPECT_EQ(engine->status(), statusOf(Kind::tracking));

    // A pause whose end has passed shows at once and ends with the next pass.
    engine->pause(kBase + 650);
    EXPECT_EQ(engine->status(), TrackingStatus::paused(kBase + 650));
    passAt(702);
    EXPECT_EQ(engine->pausedUntil(), std::nullopt);
    EXPECT_EQ(storedSetting("tracking.pausedUntil"), std::nullopt);
    EXPECT_EQ(engine->status(), statusOf(Kind::tracking));

    engine->pause(kBase + 900);
    engine->resume();
    settle();
    EXPECT_EQ(engine->pausedUntil(), std::nullopt);
    EXPECT_EQ(storedSetting("tracking.pausedUntil"), std::nullopt);
    EXPECT_EQ(engine->status(), statusOf(Kind::tracking));
}

TEST_F(EngineTest, AFailedSaveIsLoggedAndTrackingGoesOn) {
    testing::LogCapture log("tracking");
    passAt(0);
    testing::setReadOnly(*database, true);
    passAt(4);
    EXPECT_EQ(log.occurrences("[error] Could not save activity: "), 1) << log.text();
    EXPECT_EQ(engine->revision(), 0);
    EXPECT_EQ(engine->status(), statusOf(Kind::tracking));

    // The pause holds for this run even when it cannot be stored.
    engine->pause(kBase + 600);
    flush();
    EXPECT_EQ(log.occurrences("[error] Could not save the pause state: "), 1) << log.text();
    EXPECT_EQ(engine->pausedUntil(), kBase + 600);
    EXPECT_EQ(engine->status(), TrackingStatus::paused(kBase + 600));

    testing::setReadOnly(*database, false);
    engine->resume();
    settle();
    passAt(40);
    passAt(44);
    EXPECT_EQ(engine->revision(), 1);
    // The segment closed by the pause is saved along with the next batch.
    EXPECT_EQ(storedSpans(), (Spans{{0, 4}, {40, 44}}));
}

TEST_F(EngineTest, StopClosesAndSavesTheOpenSegmentOnce) {
    engine->start();
    settle();
    passAt(4);
    clock = kBase + 10;
    engine->stop();
    flush();
    EXPECT_EQ(engine->revision(), 2);
    EXPECT_EQ(storedSpans(), (Spans{{0, 10}}));
    EXPECT_EQ(engine->current(), std::nullopt);
    EXPECT_EQ(engine->status(), statusOf(Kind::tracking));
    EXPECT_FALSE(engine->findChild<QTimer*>()->isActive());

    engine->stop();
    emit system.screenIsLocked();  // no longer observed
    EXPECT_EQ(engine->revision(), 2);
    EXPECT_EQ(engine->status(), statusOf(Kind::tracking));

    // Termination stops a started engine the same way.
    clock = kBase + 20;
    engine->start();
    settle();
    passAt(24);
    emit system.willTerminate();
    flush();
    EXPECT_EQ(storedSpans().back(), std::make_pair(20.0, 24.0));
    EXPECT_FALSE(engine->findChild<QTimer*>()->isActive());
}

TEST_F(EngineTest, AClockThatStepsBackNeverStoresANegativeSpan) {
    for (double t : {10.0, 10.0, 14.0, 8.0, 12.0, 3.0, 50.0}) passAt(t);
    clock = kBase + 1;
    engine->stop();
    flush();
    EXPECT_GE(engine->revision(), 2);
    for (const auto& s : storedSegments(*database)) {
        EXPECT_GE(s.endedAt, s.startedAt) << s.id;
    }
}

// The wall clock steps back an hour while the monotonic time runs on: what the open segment
// has is kept (it ends at its last sample), and what follows starts at the new time.
TEST_F(EngineTest, AWallClockSteppingBackNeverShrinksSavedTime) {
    for (double t = 0; t <= 62; t += 2) passAt(t);
    ASSERT_EQ(storedSpans(), (Spans{{0, 34}}));

    workspace.setFrontmost(RunningApplication{8, "org.mail", "Mail"});
    passAt(64 - 3600);
    EXPECT_EQ(storedSpans(), (Spans{{0, 62}}));
    ASSERT_TRUE(engine->current());
    EXPECT_EQ(engine->current()->startedAt, origin + (64 - 3600));
    passAt(70 - 3600);  // saved
    passAt(72 - 3600);  // not yet

    // Stepping back again while Mail is open, then a pause: Mail ends at its last sample too.
    clock = origin - 7200;
    engine->pause(origin + 600);
    flush();
    EXPECT_EQ(storedSpans(), (Spans{{64 - 3600, 72 - 3600}, {0, 62}}));
}

TEST_F(EngineTest, ASegmentDeletedWhileOpenIsNeverSavedAgain) {
    // Removed rows are remembered by the real clock: the activity happens today.
    origin = testing::kUTC.startOfDay(currentDate()) + 3600.0;
    passAt(0);
    passAt(4);
    ASSERT_EQ(storedSpans(), (Spans{{0, 4}}));
    const auto saves = engine->revision();
    EXPECT_EQ(DataMaintenance(*database).deleteActivity(DateInterval{origin, origin + 60}), 1);

    for (double t = 6; t <= 40; t += 2) passAt(t);  // a flush falls due at 34
    clock = origin + 42;
    engine->stop();
    flush();
    EXPECT_EQ(engine->revision(), saves + 2);
    EXPECT_TRUE(storedSegments(*database).empty());
    EXPECT_EQ(testing::rowCount(*database, "daily_rollup"), 0);
}

// An open segment too young to be saved has no row to delete: the deletion cuts it, and what
// follows is recorded from the next pass on.
TEST_F(EngineTest, ADeletionCutsTheOpenSegmentSoItsTimeNeverComesBack) {
    origin = testing::kUTC.startOfDay(currentDate()) + 3600.0;
    passAt(0);
    passAt(2);
    const DateInterval deleted{origin - 60, origin + 60};
    EXPECT_EQ(DataMaintenance(*database).deleteActivity(deleted), 0);
    engine->discardDeleted(askedNow(DateInterval{origin + 60, origin + 120}));  // started before: kept
    ASSERT_TRUE(engine->current());
    EXPECT_EQ(engine->current()->startedAt, origin);

    clock = origin + 5;
    engine->discardDeleted(askedNow(deleted));  // the next pass comes at once
    settle();
    for (double t = 6; t <= 12; t += 2) passAt(t);
    engine->stop();
    flush();
    EXPECT_EQ(storedSpans(), (Spans{{5, 12}}));
}

// Holds the database's one writer from another thread, as a long write elsewhere would.
class HeldWriter {
public:
    explicit HeldWriter(AppDatabase& database)
        : thread_([&database, gate = release_.get_future(), this]() mutable {
              database.writer().write([&](db::Connection&) {
                  held_.set_value();
                  gate.wait();
              });
          }) {
        held_.get_future().wait();
    }
    ~HeldWriter() { release(); }
    void release() {
        if (!thread_.joinable()) return;
        release_.set_value();
        thread_.join();
    }

private:
    std::promise<void> held_;
    std::promise<void> release_;
    std::thread thread_;
};

// The passes go on while the database is held; what they close waits on the recorder's thread,
// and what was deleted meanwhile never reaches the database.
TEST_F(EngineTest, PassesNeverWaitForTheDatabase) {
    origin = testing::kUTC.startOfDay(currentDate()) + 3600.0;
    passAt(0);
    {
        HeldWriter held(*database);
        passUnsaved(4);
        passUnsaved(8);
        workspace.setFrontmost(platform::RunningApplication{8, "org.mail", "Mail"});
        passUnsaved(12);
        ASSERT_TRUE(engine->current());
        EXPECT_EQ(engine->current()->appID, "org.mail");
        EXPECT_FALSE(engine->waitUntilSaved(std::chrono::milliseconds(50)));
        // The editor's segment, closed at 12, is deleted before it could be saved.
        engine->discardDeleted(askedNow(DateInterval{origin, origin + 10}));
        workspace.setFrontmost(platform::RunningApplication{7, "org.editor", "Editor"});
        passUnsaved(16);
    }
    flush();
    clock = origin + 20;
    engine->stop();
    flush();
    EXPECT_EQ(storedSpans(), (Spans{{12, 16}, {16, 20}}));
    for (const auto& s : storedSegments(*database)) EXPECT_NE(s.appID, "");
}

// An erasure takes what the engine held when the user asked, by the order of hand-over: what
// was recorded since stays, also where it started in the erased time (as after the clock
// stepped back), whether it still waits for the database or is open.
TEST_F(EngineTest, AnErasureTakesOnlyWhatWasHeldWhenItWasAsked) {
    origin = testing::kUTC.startOfDay(currentDate()) + 3600.0;
    passAt(0);
    passAt(2);
    const auto asked = askedNow(DateInterval{origin - 60, origin + 60});
    {
        HeldWriter held(*database);
        workspace.setFrontmost(platform::RunningApplication{8, "org.mail", "Mail"});
        passUnsaved(6);  // the editor's segment, open when asked, closes
        workspace.setFrontmost(platform::RunningApplication{7, "org.editor", "Editor"});
        passUnsaved(10);  // the mail's, recorded since, closes and waits
        engine->discardDeleted(asked);
        ASSERT_TRUE(engine->current());
        EXPECT_EQ(engine->current()->startedAt, origin + 10);
    }
    flush();
    clock = origin + 14;
    engine->stop();
    flush();
    EXPECT_EQ(storedSpans(), (Spans{{6, 10}, {10, 14}}));
}

TEST_F(EngineTest, SavesThatKeepFailingAreRetriedAndReported) {
    auto c = configuration();
    c.saving.retryInterval = std::chrono::milliseconds(10);
    c.saveErrorAfter = std::chrono::seconds(0);
    makeEngine(c);
    int errorNotices = 0;
    QObject::connect(engine.get(), &TrackingEngine::saveErrorChanged, [&] { ++errorNotices; });

    testing::setReadOnly(*database, true);
    passAt(0);
    passAt(4);
    ASSERT_TRUE(engine->saveError());
    EXPECT_NE(engine->saveError()->find("readonly"), std::string::npos) << *engine->saveError();
    EXPECT_EQ(engine->revision(), 0);

    // No new pass: the writer tries again on its own.
    testing::setReadOnly(*database, false);
    for (int i = 0; i < 3000 && engine->revision() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(engine->revision(), 1);
    EXPECT_EQ(engine->saveError(), std::nullopt);
    EXPECT_EQ(errorNotices, 2);
    EXPECT_EQ(storedSpans(), (Spans{{0, 4}}));
}

// Quitting ends the engine right after its last segment is closed: that segment is saved first.
TEST_F(EngineTest, EndingTheEngineSavesWhatItHandedOver) {
    passAt(0);
    passAt(4);
    clock = kBase + 10;
    {
        HeldWriter held(*database);
        engine->stop();
        engine->pause(kBase + 600);
        std::thread later([&held] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            held.release();
        });
        engine.reset();
        later.join();
    }
    EXPECT_EQ(storedSpans(), (Spans{{0, 10}}));
    EXPECT_EQ(storedSetting("tracking.pausedUntil"), kBase + 600);
}

TEST_F(EngineTest, AResultArrivingAfterTheEngineIsGoneIsDropped) {
    holdPass();
    engine.reset();
    provider->release();
    pool.waitForDone();
    QCoreApplication::processEvents();
    EXPECT_TRUE(storedSegments(*database).empty());
}

}  // namespace
}  // namespace kelto
