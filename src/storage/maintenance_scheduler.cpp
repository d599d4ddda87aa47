/*
 * Runs maintenance passes on one lowered-priority thread, created by the first start() or
 * runNow(). loop() serves runNow() requests before scheduled passes, and after each scheduled pass
 * sets nextPass_ one interval past the end of that pass; runNow() passes leave nextPass_ alone.
 * The mutex guards the flags, the queue and nextPass_, but is released while a pass runs or the
 * clock waits, and interrupt() wakes the wait after each change.
 */
#include "storage/maintenance_scheduler.h"

#include <sys/resource.h>
#include <unistd.h>

#include "core/calendar.h"
#include "core/error_text.h"
#include "core/log.h"
#include "storage/background_writes.h"
#include "storage/data_maintenance.h"
#include "storage/rollups.h"

namespace kelto {
namespace {

// Below the tracking engine and the screens: maintenance can wait.
constexpr int kNiceness = 10;

void lowerThisThreadsPriority() {
    // Linux keeps a nice value per thread.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kNiceness);
}

}  // namespace

MaintenanceScheduler::MaintenanceScheduler(AppDatabase& database, IntegerPreference preference,
                                           std::unique_ptr<ContinuousClock> clock, Resume resume)
    : database_(database),
      preference_(std::move(preference)),
      clock_(std::move(clock)),
      resume_(std::move(resume)) {}

MaintenanceScheduler::~MaintenanceScheduler() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // Stopping the token ends a running pass after its current step, and the interrupt wakes a
    // thread waiting on the clock, so the join returns.
    stop_.request_stop();
    clock_->interrupt();
    if (thread_.joinable()) thread_.join();
    // Requests the thread never served are fulfilled without a pass, so no runNow() future waits
    // forever.
    for (auto& request : requests_) request.set_value();
}

void MaintenanceScheduler::start() {
    {
        std::lock_guard lock(mutex_);
        if (started_) return;
        started_ = true;
        // The interrupt comes outside the lock, so a waiting thread sees started_ and, with
        // nextPass_ still none, runs the first pass at once.
        ensureThread();
    }
    clock_->interrupt();
}

std::future<void> MaintenanceScheduler::runNow() {
    std::future<void> done;
    {
        std::lock_guard lock(mutex_);
        requests_.emplace_back();
        done = requests_.back().get_future();
        ensureThread();
    }
    clock_->interrupt();
    return done;
}

void MaintenanceScheduler::ensureThread() {
    if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
}

void MaintenanceScheduler::loop() {
    lowerThisThreadsPriority();
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // runNow() requests go first; while one is queued, a due scheduled pass waits its turn.
        if (!requests_.empty()) {
            auto request = std::move(requests_.front());
            requests_.pop_front();
            lock.unlock();
            pass();
            request.set_value();
            lock.lock();
        } else if (started_ && (!nextPass_ || clock_->now() >= *nextPass_)) {
            lock.unlock();
            pass();
            // Read after the pass, so the interval counts from its end: a pass ending at 100 sets
            // the next pass for 21700.
            const double next = clock_->now() + kInterval;
            lock.lock();
            nextPass_ = next;
        } else {
            // No deadline before start(): only runNow() or start() bring work, and each follows
            // with an interrupt.
            const auto deadline = started_ ? nextPass_ : std::nullopt;
            lock.unlock();
            clock_->wait(deadline);
            lock.lock();
        }
    }
}

void MaintenanceScheduler::pass() {
    auto logger = log("maintenance");
    try {
        // An absent preference hands 0 days to applyRetention.
        const std::int64_t days = preference_(kRetentionDaysKey).value_or(0);
        DataMaintenance maintenance(database_, stop_.get_token());
        maintenance.purgeTombstones();
        database_.compactChangeLog(stop_.get_token());
        const std::int64_t removed =
            maintenance.applyRetention(days, currentDate(), Calendar::current());
        if (removed > 0) logger->info("Retention removed {} segments", removed);
        // Once per database, in short writes: a full pass over three years takes seconds.
        BackgroundWrites writes(database_.writer(), database_.stopToken());
        // The step repeats in separate writes until write() reports true or a stop is requested,
        // with a checkpoint between steps when one is due.
        while (!stop_.stop_requested() && !writes.write([](db::Connection& db) {
            return Rollups::raiseShortTotalsStep(db);
        })) {
            writes.checkpointWhenDue();
        }
        database_.truncateWAL();
    } catch (...) {
        logger->error("Maintenance failed: {}", currentErrorText());
    }
    if (resume_ && !stop_.stop_requested() && !database_.stopToken().stop_requested()) {
        try {
            // std::exchange empties resume_ before the call, so it runs at most once even when it
            // throws; a stop leaves it for a later pass. It also runs after a failed pass, since
            // the catch above ends only the maintenance steps.
            std::exchange(resume_, {})();
        } catch (...) {
            logger->error("Could not continue unfinished work: {}", currentErrorText());
        }
    }
}

}  // namespace kelto
