/*
 * The pane's whole display lives in one State snapshot; every change builds a modified copy and
 * hands it to apply, which passes the current and new state to kit::publish with a callback that
 * emits changed. Preference changes re-run read and Erasures changes re-run readErasure, so the
 * snapshot follows both sources. Retention picks go through retentionGeneration_: each pick,
 * confirm or cancel bumps it, and a background answer acts only if the counter is unchanged when
 * it arrives. Counting, deleting everything and checking for folder display run on the
 * environment's thread pool and report back through apply.
 */
#include "settings/privacy_settings_model.h"

#include <filesystem>

#include "platform/workspace.h"
#include "settings/delete_range_task.h"
#include "shell/kit/localization.h"
#include "shell/kit/preferences.h"
#include "shell/kit/publish.h"
#include "shell/kit/qt_text.h"
#include "shell/kit/run_in_background.h"
#include "storage/app_database.h"
#include "storage/data_maintenance.h"
#include "storage/maintenance_scheduler.h"
#include "tracking/tracking_preferences.h"

namespace kelto {
namespace {

using kit::L;
// The scheduler's own key, so read and storeRetention use the same preference entry it names.
constexpr std::string_view kRetentionKey = MaintenanceScheduler::kRetentionDaysKey;

}  // namespace

// Only 730, 365 and 0 get their own titles; any other count goes through the format, so 90 gives
// "90 days".
QString retentionTitle(std::int64_t days) {
    if (days == 730) return L("2 years");
    if (days == 365) return L("1 year");
    if (days == 0) return L("Forever");
    return L("%lld days", days);
}

// Below 1 means keep forever: (90, 365) and (90, 0) are shorter, while (0, 90), (365, 90) and (90,
// 90) are not.
bool isShorterRetention(std::int64_t days, std::int64_t current) {
    if (days < 1) return false;
    return current < 1 || days < current;
}

PrivacySettingsModel::PrivacySettingsModel(SettingsServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
    // hasDatabase depends only on the service being present; a database without a file location
    // leaves databasePath empty.
    if (auto* database = services_.database) {
        state_.hasDatabase = true;
        if (database->location()) state_.databasePath = database->location()->string();
    }
    connect(&services_.preferences, &kit::Preferences::changed, this, [this] { read(); });
    connect(&Erasures::instance(), &Erasures::changed, this, [this] { readErasure(); });
    read();
    readErasure();
}

void PrivacySettingsModel::readErasure() {
    const Erasures& erasures = Erasures::instance();
    State next = state_;
    next.erasing = erasures.running() > 0;
    // No one who asked saw its end: it ended at this start.
    if (!next.result) {
        if (const auto count = erasures.finishedAtStart()) {
            next.result =
                Result{*count > 0
                           ? L("Finished the erasure you asked for: deleted %lld segments.", *count)
                           : L("Finished the erasure you asked for: nothing of it was left to "
                               "delete."),
                       false};
        } else if (!erasures.failedAtStart().empty()) {
            next.result = Result{L("Could not finish the erasure you asked for: %@",
                                   kit::qtext(erasures.failedAtStart())),
                                 true};
        }
    }
    apply(std::move(next));
}

void PrivacySettingsModel::apply(State next) {
    kit::publish(state_, std::move(next), [this] { emit changed(); });
}

void PrivacySettingsModel::read() {
    State next = state_;
    // As the recorder reads it at start-up, so the box never says otherwise.
    next.stripQueries =
        TrackingPreferences::contextOptions(services_.preferences.defaults()).stripURLQueries;
    // With no stored value the period reads as 0, which the picker shows as "Forever".
    next.retentionDays = services_.preferences.integerValue(kRetentionKey, 0);
    apply(std::move(next));
}

void PrivacySettingsModel::setStripQueries(bool on) {
    // Only the preference is written; stripQueries in the state changes when the preferences'
    // changed signal re-runs read.
    services_.preferences.set(TrackingPreferences::stripURLQueriesKey, on);
}

void PrivacySettingsModel::storeRetention(std::int64_t days) {
    services_.preferences.set(kRetentionKey, days);
    // The maintenance pass is optional; without it the stored period waits for the next pass run
    // elsewhere.
    if (services_.runMaintenance) services_.runMaintenance();
}

void PrivacySettingsModel::chooseRetention(std::int64_t days) {
    // Captured by both callbacks so an answer to this pick can tell whether a later pick, confirm
    // or cancel came after it.
    const std::uint64_t generation = ++retentionGeneration_;
    State next = state_;
    // Any question or pending pick from an earlier choice is dropped before deciding on this one.
    next.question.reset();
    next.pendingRetention.reset();
    // A longer or equal period, forever, or no database to count in is stored without asking; with
    // 90 stored, picking 365 stores at once.
    if (!isShorterRetention(days, state_.retentionDays) || !services_.database) {
        apply(std::move(next));
        storeRetention(days);
        return;
    }
    // Keeps the picker on the new choice while the count runs and while its question is open.
    next.pendingRetention = days;
    apply(std::move(next));
    kit::runInBackground(
        this, services_.environment.threadPool(),
        [database = services_.database, days, now = services_.environment.now(),
         calendar = services_.environment.calendar()] {
            return DataMaintenance(*database).countBeyondRetention(days, now, calendar);
        },
        [this, generation, days](std::int64_t count) {
            // Picking 90 and then 365 before the first count returns bumps the counter to 2, so
            // the answer for generation 1 is ignored here.
            if (generation != retentionGeneration_) return;
            // A shorter period that removes nothing needs no question and is stored directly.
            if (count == 0) {
                State next = state_;
                next.pendingRetention.reset();
                apply(std::move(next));
                storeRetention(days);
                return;
            }
            State next = state_;
            // pendingRetention stays set, so the picker keeps showing the choice while the view
            // asks.
            next.question = RetentionQuestion{days, count};
            apply(std::move(next));
        },
        {.message = "Could not count the activity a retention removes",
         .handler = [this, generation](const std::string&) {
             // Nothing is known about what the period would remove: nothing changes.
             if (generation != retentionGeneration_) return;
             // Clearing the pending pick returns the picker to the stored period; nothing is
             // written.
             State next = state_;
             next.pendingRetention.reset();
             apply(std::move(next));
         }});
}

void PrivacySettingsModel::confirmRetention() {
    // Without an open question there is nothing to confirm.
    if (!state_.question) return;
    const std::int64_t days = state_.question->days;
    // Bumped so no background answer from before the confirm can act after it.
    ++retentionGeneration_;
    State next = state_;
    next.question.reset();
    next.pendingRetention.reset();
    apply(std::move(next));
    storeRetention(days);
}

void PrivacySettingsModel::cancelRetention() {
    // The stored period is untouched; with the pick and question cleared the picker shows
    // retentionDays again.
    ++retentionGeneration_;
    State next = state_;
    next.question.reset();
    next.pendingRetention.reset();
    apply(std::move(next));
}

void PrivacySettingsModel::deleteAll() {
    // One delete-all at a time; a second call while deletingAll is set does nothing.
    if (!services_.database || state_.deletingAll) return;
    State busy = state_;
    busy.deletingAll = true;
    apply(std::move(busy));
    eraseInBackground(
        *services_.database, services_.tracking,
        {.interval = std::nullopt, .days = std::nullopt, .before = services_.environment.now()},
        services_.environment.threadPool(), {{this, [this](const ErasureOutcome& outcome) {
                                                  State next = state_;
                                                  // Cleared before the outcome is reported, so the
                                                  // view stops showing "Deleting…" when the result
                                                  // arrives.
                                                  next.deletingAll = false;
                                                  apply(std::move(next));
                                                  // A count reports success; otherwise a non-empty
                                                  // error reports failure, and an outcome with neither
                                                  // shows no result.
                                                  if (outcome.count) {
                                                      showResult(L("Deleted %lld segments.",
                                                                   *outcome.count));
                                                  } else if (!outcome.error.empty()) {
                                                      showResult(kit::qtext(outcome.error), true);
                                                  }
                                              }}});
}

void PrivacySettingsModel::showResult(const QString& text, bool failed) {
    State next = state_;
    // Replaces any earlier result, including one readErasure set.
    next.result = Result{text, failed};
    apply(std::move(next));
}

void PrivacySettingsModel::revealDatabase() {
    // Needs both a workspace service and a file path.
    if (!services_.workspace || !state_.databasePath) return;
    kit::runInBackground(
        this, services_.environment.threadPool(),
        [workspace = services_.workspace] { return workspace->showsFolders(); },
        [this, path = *state_.databasePath](bool shows) {
            State next = state_;
            // Cleared on each attempt, so a later success hides an earlier folder line.
            next.unopenedFolder.reset();
            if (shows) {
                services_.workspace->revealFile(path);
            } else {
                // Only the folder is named: a path "a/b.db" gives "a".
                next.unopenedFolder = std::filesystem::path(path).parent_path().string();
            }
            apply(std::move(next));
        });
}

}  // namespace kelto
