#pragma once

// Registering a screenshot. Each area adds one file, tools/screenshots/<area>_shots.cpp:
//
//     #include "shot.h"
//     namespace {
//     const kelto::shots::Registrar timeline("timeline-day", [](kelto::shots::Context& c) {
//         auto screen = std::make_unique<TimelineScreen>(c.database, ...);
//         kelto::shots::Shot shot{std::move(screen), {1100, 720}};
//         shot.ready = [w = screen.get()] { return w->model().state().loaded; };
//         return shot;
//     });
//     }
//
// The program calls the factory once per palette (light, then dark) with the palette already
// applied, waits until `ready` holds (and the event queue is quiet), and writes
// build/screenshots/<name>-light.png and <name>-dark.png. Names are lower-case with dashes,
// prefixed by the area.

#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/calendar.h"
#include "core/date.h"
#include "platform/fake/fake_user_defaults.h"
#include "platform/fake/fake_workspace.h"
#include "shell/kit/environment.h"
#include "shell/kit/preferences.h"
#include "shell/past_activity_updates.h"
#include "storage/app_database.h"

namespace kelto::shots {

// The fixture every shot draws from: three weeks of realistic activity up to a fixed "now"
// (Wednesday 10 December 2025, 15:20 in Europe/Berlin), fixed seed, fresh preferences per
// shot. Screens take `now` and `calendar` instead of reading the clock.
struct Context {
    AppDatabase& database;
    const Calendar& calendar;
    Date now;
    platform::FakeUserDefaults& defaults;
    kit::Preferences& preferences;
    bool dark = false;
    platform::FakeWorkspace workspace = {};
    // None running, no notice, unless the shot says otherwise.
    PastActivityUpdates pastActivity{nullptr};

    // The fixed clock and calendar, the background pool.
    kit::Environment environment() const {
        return {[now = now] { return now; }, [calendar = calendar] { return calendar; }};
    }
};

struct Shot {
    std::unique_ptr<QWidget> widget;
    // The window size; empty: the widget's size hint.
    QSize size;
    // True once asynchronous loads have arrived; absent: ready at once.
    std::function<bool()> ready;
};

using Factory = std::function<Shot(Context&)>;

struct Entry {
    std::string name;
    Factory make;
};

// Every registered shot, in name order.
std::vector<Entry> registeredShots();

class Registrar {
public:
    Registrar(std::string name, Factory make);
};

}  // namespace kelto::shots
