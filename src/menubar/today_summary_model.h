#pragma once

#include <QObject>
#include <QTimer>

#include <optional>
#include <string>
#include <vector>

#include "core/date.h"
#include "shell/kit/coalesced_reload.h"
#include "shell/kit/environment.h"
#include "menubar/today_figures.h"
#include "storage/app_usage.h"

namespace kelto {

class AppDatabase;
class TrackingEngine;

// Today's total and the apps that took most of it. The stored figures are read when the
// popover opens and again after each save of the engine; the open activity is added every
// second from memory, without a read.
class TodaySummaryModel : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t kShownApps = 3;

    struct State {
        // The apps with most time, at most three.
        std::vector<AppUsage> top;
        // Every app's time, the open activity's included.
        double totalSeconds = 0;
        bool operator==(const State&) const = default;
    };

    // The reads run on the environment's pool.
    TodaySummaryModel(AppDatabase& database, TrackingEngine& tracking,
                      kit::Environment environment = {}, QObject* parent = nullptr);

    const State& state() const { return state_; }
    // While active: a read now and after every save, and the one-second clock.
    void setActive(bool active);
    // Reads today's stored figures again.
    void reload();
    // Recomputes the state from the stored figures and the open activity.
    void tick();

signals:
    void changed();

private:
    struct Read {
        std::vector<AppUsage> usage;
        DateInterval today;
    };

    std::function<Read()> makeRead();

    AppDatabase& database_;
    TrackingEngine& tracking_;
    kit::Environment environment_;
    QTimer timer_;
    std::vector<AppUsage> stored_;
    // The day of the last successful read; the clock clips the open activity to it.
    std::optional<DateInterval> today_;
    kit::CoalescedReload<Read> reload_;
    State state_;
};

}  // namespace kelto
