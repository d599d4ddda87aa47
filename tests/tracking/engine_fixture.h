#pragma once

// A tracking engine over an in-memory database and hand-driven fakes: the clock, the idle time,
// the frontmost app, the system events and a context provider whose fetches can be held open.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThreadPool>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "core/ignore_rule.h"
#include "core/schedule.h"
#include "core/schedule_window.h"
#include "platform/fake/fake_accessibility.h"
#include "platform/fake/fake_system_event_source.h"
#include "platform/fake/fake_workspace.h"
#include "recording_support.h"
#include "storage/local_settings.h"
#include "tracking/tracking_engine.h"

namespace kelto::testing {

// Answers every app with one context; while held, each fetch waits until released.
class ScriptedProvider : public ContextProvider {
public:
    bool canHandle(std::string_view) const override { return true; }
    std::optional<ActivityContext> context(const AppIdentity& app) const override {
        std::unique_lock lock(mutex_);
        asked_.push_back(app);
        changed_.notify_all();
        changed_.wait(lock, [&] { return !held_; });
        return answer_;
    }

    void answer(std::optional<ActivityContext> context) {
        std::lock_guard lock(mutex_);
        answer_ = std::move(context);
    }
    void hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void release() {
        std::lock_guard lock(mutex_);
        held_ = false;
        changed_.notify_all();
    }
    std::vector<AppIdentity> asked() const {
        std::lock_guard lock(mutex_);
        return asked_;
    }
    // Waits until the n-th fetch has begun; the deadline only keeps a broken test from hanging.
    void waitAsked(std::size_t n) const {
        std::unique_lock lock(mutex_);
        bool arrived =
            changed_.wait_for(lock, std::chrono::seconds(30), [&] { return asked_.size() >= n; });
        ASSERT_TRUE(arrived) << "no context fetch began";
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable std::vector<AppIdentity> asked_;
    std::optional<ActivityContext> answer_;
    bool held_ = false;
};

// 2024-03-05 10:00:00 UTC, a Tuesday.
inline const Date kBase = dateFromSecondsSince1970(1709632800.0);
inline const Calendar kUTC("UTC");

class EngineTest : public ::testing::Test {
protected:
    QThreadPool pool;
    std::unique_ptr<AppDatabase> database = memoryDatabase();
    platform::FakeWorkspace workspace;
    platform::FakeSystemEventSource system;
    std::shared_ptr<ScriptedProvider> provider = std::make_shared<ScriptedProvider>();
    std::shared_ptr<platform::FakeAccessibility> accessibility =
        std::make_shared<platform::FakeAccessibility>();
    // What `passAt` and `storedSpans` count from.
    Date origin = kBase;
    Date clock = kBase;
    double idle = 0;
    // Passes that got past their first checks: each reads the idle time once.
    int passes = 0;
    int currentNotices = 0;
    std::unique_ptr<TrackingEngine> engine;

    void SetUp() override {
        workspace.setFrontmost(platform::RunningApplication{7, "org.editor", "Editor"});
        makeEngine();
    }
    void TearDown() override {
        provider->release();
        engine.reset();
        pool.waitForDone();
    }

    static TrackingEngine::Configuration configuration() {
        TrackingEngine::Configuration c;
        c.samplingInterval = 3600;  // the tests request every pass themselves
        c.segments.calendar = kUTC;
        // Failed saves are tried again with the next batch only, unless a test says otherwise.
        c.saving.retryInterval = std::chrono::hours(1);
        return c;
    }

    void makeEngine(TrackingEngine::Configuration c = configuration()) {
        engine.reset();
        TrackingEngine::Platform platform{.workspace = workspace,
                                          .systemEvents = system,
                                          .idleSeconds =
                                              [this] {
                                                  ++passes;
                                                  return idle;
                                              },
                                          .ownAppID = "kelto",
                                          .now = [this] { return clock; },
                                          .monotonic = [this] { return monotonicAt(clock); },
                                          .calendar = [] { return kUTC; },
                                          .fetchPool = &pool};
        engine = std::make_unique<TrackingEngine>(
            *database, std::move(c), ContextProviderRegistry{{provider}, accessibility},
            std::move(platform));
        QObject::connect(engine.get(), &TrackingEngine::currentChanged,
                         [this] { ++currentNotices; });
    }

    // The monotonic clock runs with the wall clock, and on where the wall clock steps back.
    double monotonicAt(Date wall) {
        if (lastWall_ && wall > *lastWall_) monotonic_ += secondsBetween(*lastWall_, wall);
        lastWall_ = wall;
        return monotonic_;
    }
    std::optional<Date> lastWall_;
    double monotonic_ = 0;

    // Runs queued passes, fetches and saves until nothing is left; no fetch may be held.
    void settle() {
        for (int round = 0; round < 10; ++round) {
            QCoreApplication::processEvents();
            pool.waitForDone();
            flush();
        }
    }
    // Lets the recorder's thread save what it was handed and delivers its reports.
    void flush() {
        ASSERT_TRUE(engine->waitUntilSaved(std::chrono::seconds(30))) << "a save never ended";
        QCoreApplication::processEvents();
    }
    // One pass at `seconds` after the origin.
    void passAt(double seconds) {
        clock = origin + seconds;
        engine->refresh();
        settle();
    }
    // A pass at `seconds` after the origin that waits for its fetches but not for its saves,
    // as while the database is held elsewhere.
    void passUnsaved(double seconds) {
        clock = origin + seconds;
        engine->refresh();
        QCoreApplication::processEvents();
        pool.waitForDone();
        QCoreApplication::processEvents();
    }
    // An erasure of `interval` (all time when absent) asked now: what the engine holds goes.
    DeletedSegments::Erasure askedNow(std::optional<DateInterval> interval) {
        std::optional<std::string> open;
        if (engine->current()) open = engine->current()->segmentID;
        return {.interval = interval, .held = database->deletedSegments().held(std::move(open))};
    }
    // Starts a pass whose context fetch stays open until the provider is released.
    void holdPass() {
        provider->hold();
        auto before = provider->asked().size();
        engine->refresh();
        QCoreApplication::processEvents();
        provider->waitAsked(before + 1);
    }

    // The live rows' spans.
    std::vector<std::pair<double, double>> storedSpans() {
        std::vector<std::pair<double, double>> out;
        for (const auto& s : storedSegments(*database)) {
            if (s.deleted) continue;
            out.emplace_back(secondsBetween(origin, s.startedAt),
                             secondsBetween(origin, s.endedAt));
        }
        return out;
    }

    void ignore(IgnoreKind kind, std::string value) {
        database->write([&](SyncWriter& w) {
            IgnoreRule rule;
            rule.id = "ignore-" + value;
            rule.kind = kind;
            rule.value = std::move(value);
            w.save(rule);
        });
        database->reloadGates();
    }
    // Work hours of one weekly window on Tuesdays (kBase's weekday).
    void workHoursOnTuesday(int startMinute, int endMinute) {
        database->write([&](SyncWriter& w) {
            LocalSettings::set(true, "workHours.enabled", w.db);
            Schedule schedule;
            schedule.id = "work";
            schedule.kind = ScheduleKind::workHours;
            w.save(schedule);
            ScheduleWindow window;
            window.id = "tuesday";
            window.scheduleID = "work";
            window.weekday = 3;
            window.startMinute = startMinute;
            window.endMinute = endMinute;
            w.save(window);
        });
        database->reloadGates();
    }
    std::optional<Date> storedSetting(const std::string& key) {
        return database->pool().read(
            [&](db::Connection& c) { return LocalSettings::value<Date>(key, c); });
    }
};

inline TrackingStatus statusOf(TrackingStatus::Kind kind) {
    return TrackingStatus::of(kind);
}

}  // namespace kelto::testing
