/*
 * Keeps the Work Hours pane's State and changes it only through update, which hands each next
 * state to kit::publish with changed() as the notice. Loads run on the environment's thread pool
 * and each carries a generation, so only the latest load's result or error lands. Hours edits
 * restart a single-shot timer whose timeout calls saveNow; the switch is written at once through
 * writes_, whose failure handler fills errorMessage.
 */
#include "settings/work_hours_model.h"

#include "schedules/schedule_store.h"
#include "shell/kit/publish.h"
#include "shell/kit/qt_text.h"
#include "shell/kit/run_in_background.h"
#include "storage/app_database.h"
#include "storage/work_hours.h"

namespace kelto {

WorkHoursModel::WorkHoursModel(AppDatabase* database, std::function<void()> refresh,
                               kit::Environment environment, QObject* parent)
    : QObject(parent),
      database_(database),
      environment_(environment),
      writes_(database, std::move(refresh), environment,
              [this](const std::string& error) {
                  // Only the message changes; the edit whose write failed stays on screen.
                  State next = state_;
                  next.errorMessage = kit::qtext(error);
                  update(std::move(next));
              }) {
    saveTimer_.setSingleShot(true);
    saveTimer_.setInterval(kSavePause);
    connect(&saveTimer_, &QTimer::timeout, this, &WorkHoursModel::saveNow);
}

WorkHoursModel::~WorkHoursModel() {
    // The writes still waiting are started as the writer goes.
    if (saveTimer_.isActive()) saveNow();
}

void WorkHoursModel::appear() { load(); }

void WorkHoursModel::disappear() {
    if (saveTimer_.isActive()) saveNow();
}

void WorkHoursModel::load() {
    if (!database_) return;
    // A newer load makes any earlier one still running drop its result and its error.
    const std::uint64_t generation = ++loadGeneration_;
    kit::runInBackground(
        this, environment_.threadPool(),
        [database = database_] {
            return database->pool().read([&](db::Connection& c) {
                return ScheduleStore::workHours(c, database->localDevice().id);
            });
        },
        [this, generation](ScheduleStore::WorkHoursState loaded) {
            if (generation != loadGeneration_) return;
            State next = state_;
            next.enabled = loaded.enabled;
            // Compared before the move.
            const bool windowsChanged = next.windows != loaded.windows;
            next.windows = std::move(loaded.windows);
            next.isLoaded = true;
            next.loadError.clear();
            update(std::move(next));
            // A pending edit was made over the hours now replaced; what is stored wins.
            if (windowsChanged || saveTimer_.isActive()) scheduleSave();
        },
        {.message = "Could not load the work hours",
         .category = "database",
         .handler =
             [this, generation](const std::string& error) {
                 if (generation != loadGeneration_) return;
                 State next = state_;
                 next.loadError = kit::qtext(error);
                 update(std::move(next));
             }});
}

void WorkHoursModel::setEnabled(bool enabled) {
    writes_.perform([enabled](ScheduleStore& store) { store.setWorkHoursEnabled(enabled); },
                    [this, enabled] {
                        // The switch changes on screen only after the write succeeded; turning it
                        // on reloads the hours.
                        State next = state_;
                        next.enabled = enabled;
                        next.errorMessage.clear();
                        update(std::move(next));
                        if (enabled) load();
                    });
}

void WorkHoursModel::setWindows(std::vector<Window> windows) {
    // Unchanged lists and any edit while a load error stands are dropped, with no save.
    if (windows == state_.windows || !state_.loadError.isEmpty()) return;
    State next = state_;
    next.windows = std::move(windows);
    update(std::move(next));
    scheduleSave();
}

void WorkHoursModel::choosePreset(Preset preset) {
    switch (preset) {
        case Preset::weekdays:
            setWindows(WorkHours::weekdaysNineToFive);
            break;
        case Preset::everyDay:
            setWindows(WorkHours::everyDayNineToFive);
            break;
        case Preset::alwaysTrack:
            // Turns the switch off and leaves the hours as they are.
            setEnabled(false);
            break;
    }
}

void WorkHoursModel::scheduleSave() {
    // Before the first successful load, or without a database, no timer starts, so hours that were
    // never loaded are never written.
    if (!state_.isLoaded || !database_) return;
    saveTimer_.start();
}

void WorkHoursModel::saveNow() {
    // Stopped first, so a call from disappear or the destructor is not followed by a second save
    // on timeout.
    saveTimer_.stop();
    if (!state_.isLoaded) return;
    writes_.perform(
        [windows = state_.windows](ScheduleStore& store) { store.saveWorkHours(windows); },
        [this] {
            State next = state_;
            next.errorMessage.clear();
            update(std::move(next));
        });
}

void WorkHoursModel::update(State next) {
    kit::publish(state_, std::move(next), [this] { emit changed(); });
}

}  // namespace kelto
