#pragma once

// Registering a screen benchmark. Each area adds one file, bench/ui/<area>_ui_bench.cpp:
//
//     #include "ui_bench.h"
//     namespace {
//     const kelto::uibench::Registrar today("today", [](kelto::uibench::Run& run) {
//         auto& c = run.context();
//         auto* model = run.keep(std::make_unique<TodayModel>(c.database, c.calendar, ...));
//         QObject::connect(model, &TodayModel::changed, [&run, model] {
//             if (model->state().loaded) run.complete();
//         });
//     });
//     }
//
// ui_bench opens the data set once, then for each run calls the setup on the GUI thread and
// measures the time until complete() and the longest gap between 5 ms heartbeats meanwhile
// (the setup's own time included, unless the run calls measureStallsFromNow()). A run that
// measures one step after some preparation calls measureTimeFromNow() when the step begins.
// Kept objects are destroyed after each run.

#include <QElapsedTimer>
#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/calendar.h"
#include "core/date.h"
#include "platform/fake/fake_user_defaults.h"
#include "platform/fake/fake_workspace.h"
#include "shell/kit/environment.h"
#include "shell/kit/preferences.h"
#include "shell/past_activity_updates.h"
#include "storage/app_database.h"

namespace kelto::uibench {

// The data set of make_dataset (three years ending 31 December 2025 in Europe/Berlin) and a
// fixed "now" on its last afternoon.
struct Context {
    AppDatabase& database;
    const Calendar& calendar;
    Date now;
    platform::FakeUserDefaults& defaults;
    kit::Preferences& preferences;
    platform::FakeWorkspace workspace = {};
    PastActivityUpdates pastActivity{nullptr};

    // The fixed clock and calendar, the background pool.
    kit::Environment environment() const {
        return {[now = now] { return now; }, [calendar = calendar] { return calendar; }};
    }
};

class Run {
public:
    explicit Run(Context& context) : context_(context) {}

    Context& context() { return context_; }
    // The screen shows its first complete state; later calls are ignored.
    void complete() {
        if (completed_) return;
        completedMs_ = clock_.nsecsElapsed() / 1e6;
        completed_ = true;
        if (onComplete_) onComplete_();
    }
    // Called at complete(), once.
    void whenCompleted(std::function<void()> onComplete) { onComplete_ = std::move(onComplete); }
    bool completed() const { return completed_; }
    // The time from the setup's call (or the last measureTimeFromNow()) to complete().
    double completedMs() const { return completedMs_; }
    // Stalls before now do not count (a window's first show before what is measured).
    void measureStallsFromNow() { stallsFromNow_ = true; }
    bool takeStallsFromNow() { return std::exchange(stallsFromNow_, false); }
    // The reported time counts from now (from the setup's call until then).
    void measureTimeFromNow() { clock_.start(); }

    // Keeps an object alive until the run ends.
    template <class T>
    T* keep(std::unique_ptr<T> object) {
        T* raw = object.get();
        kept_.push_back(std::shared_ptr<void>(std::move(object)));
        return raw;
    }
    void release() {
        while (!kept_.empty()) kept_.pop_back();  // newest first
    }

private:
    Context& context_;
    bool completed_ = false;
    bool stallsFromNow_ = false;
    QElapsedTimer clock_;
    double completedMs_ = 0;
    std::function<void()> onComplete_;
    std::vector<std::shared_ptr<void>> kept_;
};

using Setup = std::function<void(Run&)>;

struct Entry {
    std::string name;
    Setup setup;
};

// Every registered benchmark, in name order.
std::vector<Entry> registeredBenchmarks();

class Registrar {
public:
    Registrar(std::string name, Setup setup);
};

}  // namespace kelto::uibench
