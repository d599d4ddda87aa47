#include "settings/delete_range_task.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <stop_token>
#include <utility>

#include "core/error_text.h"
#include "core/log.h"
#include "db/lock_waits.h"
#include "platform/handed_over_start.h"
#include "platform/queued_delivery.h"
#include "tracking/tracking_engine.h"

namespace kelto {
namespace {

// Where what the engine held when the user asked started, for it to forget. Activity recorded
// since is new and stays, also while a long erasure runs on.
DateInterval erasedTime(const DataMaintenance::Erasure& erasure) {
    DateInterval erased = erasure.interval.value_or(
        DateInterval{dateFromSecondsSince1970(std::numeric_limits<double>::lowest()),
                     dateFromSecondsSince1970(std::numeric_limits<double>::max())});
    if (erasure.before && *erasure.before < erased.end) erased.end = *erasure.before;
    if (erased.end < erased.start) erased.end = erased.start;
    return erased;
}

// Whether the database takes a write now, without waiting for another program's lock.
bool writableNow(AppDatabase& database) {
    const db::NoLockWaitsOnThisThread withoutWaiting;
    try {
        database.writer().write([](db::Connection&) {});
    } catch (const std::exception& e) {
        // Any other fault is the next try's to report.
        return !db::isLockedElsewhere(e);
    }
    return true;
}

// One kind of erasure: how it is tried, and how it is kept for the next start from the moment
// another program's lock refuses it (and again as the program quits), should the program end
// before the database takes it: a crash and a kill included.
struct ErasureTries {
    std::string waits;
    std::function<ErasureOutcome()> erase;
    std::function<void()> keep = [] {};
};

// Tries the erasure until it ends other than at another program's lock, which goes by itself:
// after each one, again once the database takes writes, looked at every kErasureLockRetry. Waits
// in its thread, shown as waiting meanwhile; a stop ends the wait, with neither count nor error.
ErasureOutcome eraseOnceUnlocked(AppDatabase& database, const ErasureTries& tries,
                                 platform::QueuedDelivery& erasures) {
    const auto& erase = tries.erase;
    ErasureOutcome outcome = erase();
    if (!outcome.lockedElsewhere) return outcome;
    tries.keep();
    const std::stop_token stop = database.stopToken();
    std::mutex mutex;
    std::condition_variable_any never;
    bool waiting = false;
    while (outcome.lockedElsewhere) {
        log("privacy")->warn("{}: {}", tries.waits, outcome.error);
        if (!std::exchange(waiting, true)) {
            erasures.post([] { Erasures::instance().waitsForLock(true); });
        }
        {
            std::unique_lock lock(mutex);
            never.wait_for(lock, stop, kErasureLockRetry, [] { return false; });
        }
        if (stop.stop_requested()) {
            tries.keep();
            outcome = {};
            break;
        }
        if (!writableNow(database)) continue;
        waiting = false;
        erasures.post([] { Erasures::instance().waitsForLock(false); });
        outcome = erase();
    }
    if (waiting) erasures.post([] { Erasures::instance().waitsForLock(false); });
    return outcome;
}

// Runs `erase` on `pool`, shown as under way until it ends, through another program's locks;
// the listeners still alive then hear of its outcome.
void runErasure(QThreadPool& pool, AppDatabase& database, ErasureTries tries,
                std::vector<ErasureListener> listeners) {
    struct Delivery {
        std::shared_ptr<platform::QueuedDelivery> to;
        std::function<void(const ErasureOutcome&)> handle;
    };
    std::vector<Delivery> deliveries;
    for (auto& listener : listeners) {
        deliveries.push_back(
            {platform::QueuedDelivery::to(listener.receiver), std::move(listener.handle)});
    }
    Erasures::instance().began();
    platform::startHandedOver(
        pool, [database = &database, tries = std::move(tries), deliveries = std::move(deliveries),
               erasures = platform::QueuedDelivery::to(&Erasures::instance())] {
            const ErasureOutcome outcome = eraseOnceUnlocked(*database, tries, *erasures);
            for (const auto& delivery : deliveries) {
                delivery.to->post([handle = delivery.handle, outcome] { handle(outcome); });
            }
            erasures->post([] { Erasures::instance().ended(); });
        });
}

// The outcome of a try that threw.
ErasureOutcome failed(const std::exception_ptr& error) {
    ErasureOutcome outcome;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        outcome.error = e.what();
        outcome.lockedElsewhere = db::isLockedElsewhere(e);
    } catch (...) {
        outcome.error = currentErrorText();
    }
    return outcome;
}

}  // namespace

Erasures& Erasures::instance() {
    // Made on the GUI thread, and kept for the life of the program.
    static auto* erasures = new Erasures;
    return *erasures;
}

void Erasures::began() {
    ++running_;
    emit changed();
}

void Erasures::ended() {
    running_ = std::max(0, running_ - 1);
    emit changed();
}

void Erasures::waitsForLock(bool waits) {
    waiting_ = std::max(0, waiting_ + (waits ? 1 : -1));
    emit changed();
}

void Erasures::finishAtStart(std::optional<std::int64_t> count) {
    finishedAtStart_ = count;
    emit changed();
}

void Erasures::failAtStart(std::string error) {
    failedAtStart_ = std::move(error);
    emit changed();
}

void finishUnfinishedErasures(AppDatabase& database, QThreadPool& pool, ErasureListener ended) {
    // The outcome goes to the Privacy pane before the erasure shows as ended there.
    std::vector<ErasureListener> listeners{
        {&Erasures::instance(), [](const ErasureOutcome& outcome) {
             if (outcome.count) Erasures::instance().finishAtStart(*outcome.count);
             if (!outcome.error.empty()) Erasures::instance().failAtStart(outcome.error);
         }}};
    listeners.push_back(std::move(ended));
    runErasure(pool, database,
               {.waits = "An erasure an earlier run left waits for another program's lock",
                .erase =
                    [database = &database] {
                        ErasureOutcome outcome;
                        try {
                            const auto erased = DataMaintenance(*database).resumeUnfinished();
                            if (!erased) return outcome;
                            if (erased->finished) {
                                outcome.count = erased->count;
                                log("privacy")->info(
                                    "Finished an erasure an earlier run left: {} segments in all",
                                    erased->count);
                            } else {
                                log("privacy")->info(
                                    "Stopped an erasure an earlier run left; it goes on at the "
                                    "next start");
                            }
                        } catch (...) {
                            outcome = failed(std::current_exception());
                            if (!outcome.lockedElsewhere) {
                                log("privacy")->error(
                                    "Could not finish an erasure an earlier run left: {}",
                                    outcome.error);
                            }
                        }
                        return outcome;
                    }},
               std::move(listeners));
}

void eraseInBackground(AppDatabase& database, TrackingEngine* tracking,
                       DataMaintenance::Erasure erasure, QThreadPool& pool,
                       std::vector<ErasureListener> listeners) {
    // On the engine's thread: what it has handed over and holds open is what was recorded
    // before the user asked. Entered now, before the recorder's next save: that one stores
    // nothing of it, and what it stores is new.
    std::optional<std::string> open;
    if (tracking && tracking->current()) open = tracking->current()->segmentID;
    auto& deleted = database.deletedSegments();
    const DeletedSegments::Held held = deleted.held(std::move(open));
    erasure.held = held;
    erasure.asked = deleted.erasing(erasure.interval, held);
    if (tracking) {
        listeners.insert(
            listeners.begin(),
            {tracking, [tracking, erased = DeletedSegments::Erasure{.interval = erasedTime(erasure),
                                                                    .held = held}](
                           const ErasureOutcome&) { tracking->discardDeleted(erased); }});
    }
    runErasure(
        pool, database,
        {.waits = "An erasure you asked for waits for another program's lock",
         .erase =
             [database = &database, erasure] {
                 ErasureOutcome outcome;
                 try {
                     const auto erased = DataMaintenance(*database).erase(erasure);
                     if (erased.finished) {
                         outcome.count = erased.count;
                         log("privacy")->info("Deleted {} segments", erased.count);
                     } else {
                         log("privacy")->info(
                             "Deletion stopped after {} segments; it goes on at the next start",
                             erased.count);
                     }
                 } catch (...) {
                     outcome = failed(std::current_exception());
                     if (!outcome.lockedElsewhere) {
                         log("privacy")->error("Could not delete activity: {}", outcome.error);
                     }
                 }
                 return outcome;
             },
         .keep =
             [database = &database, erasure] {
                 // Not yet stored: the first write that can, at the latest the next start's,
                 // stores it before any segment.
                 try {
                     DataMaintenance(*database).keepForNextStart(erasure);
                 } catch (...) {
                     log("privacy")->error(
                         "Could not keep the erasure you asked for until the next "
                         "start: {}",
                         currentErrorText());
                 }
             }},
        std::move(listeners));
}

}  // namespace kelto
