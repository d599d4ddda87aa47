#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/weekly_schedule.h"
#include "settings/store_writes.h"
#include "shell/kit/environment.h"

namespace kelto {

class AppDatabase;

// The Work Hours pane: whether this computer records only during work hours, and those hours.
// Both are loaded each time the pane is shown; the hours are saved by themselves a short pause
// after the last edit, and a pause still running is saved at once when the pane is hidden or
// goes away.
class WorkHoursModel : public QObject {
    Q_OBJECT
public:
    using Window = WeeklySchedule::Window;
    static constexpr std::chrono::milliseconds kSavePause{600};

    enum class Preset { weekdays, everyDay, alwaysTrack };

    struct State {
        bool enabled = false;
        std::vector<Window> windows;
        // A load has succeeded; nothing is saved before.
        bool isLoaded = false;
        // The last load failed: its error shows and the hours cannot be edited until a load
        // succeeds, so no edit is made over hours that were never shown.
        QString loadError;
        // The last write failed; cleared by the next successful one.
        QString errorMessage;

        bool hoursEditable() const { return enabled && loadError.isEmpty(); }
        QString shownError() const { return loadError.isEmpty() ? errorMessage : loadError; }
        bool operator==(const State&) const = default;
    };

    // No database: nothing loads or is stored, and the switch changes only on screen.
    // `refresh` asks the tracking engine for a sample after each successful write.
    WorkHoursModel(AppDatabase* database, std::function<void()> refresh,
                   kit::Environment environment = {}, QObject* parent = nullptr);
    ~WorkHoursModel() override;

    const State& state() const { return state_; }
    bool hasPendingSave() const { return saveTimer_.isActive(); }

    // The pane came on screen: loads the stored switch and hours.
    void appear();
    // The pane left the screen or its window closes: a pending save is made now.
    void disappear();

    void setEnabled(bool enabled);
    // An edit of the hours; saved after the pause unless another edit follows.
    void setWindows(std::vector<Window> windows);
    void choosePreset(Preset preset);

signals:
    void changed();

private:
    void load();
    void scheduleSave();
    void saveNow();
    void update(State next);

    AppDatabase* database_;
    kit::Environment environment_;
    StoreWrites writes_;
    QTimer saveTimer_;
    std::uint64_t loadGeneration_ = 0;
    State state_;
};

}  // namespace kelto
