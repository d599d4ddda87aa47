/*
 * Serialises a settings pane's database writes onto the thread pool. perform wraps each action in
 * a job that opens a ScheduleStore on the database. Lane queues those jobs so that a single pool
 * task drains them one at a time, in arrival order. Outcomes come back through the QueuedDelivery
 * made for this object: a failure's text goes to the failure handler, and a success runs `done`
 * and then refresh. Both this object and the draining task hold the Lane through a shared pointer,
 * so queued jobs keep running after the StoreWrites is gone.
 */
#include "settings/store_writes.h"

#include <QThreadPool>

#include <deque>
#include <mutex>

#include "core/error_text.h"
#include "core/log.h"
#include "platform/handed_over_start.h"
#include "platform/queued_delivery.h"
#include "schedules/schedule_store.h"

namespace kelto {

// The writes waiting, run one at a time by one task on the pool. Shared with that task, so the
// writes outlive the StoreWrites that asked for them.
class StoreWrites::Lane {
public:
    // The write is queued under the lock. If a drain task is already running it will reach this
    // write. Otherwise running_ is set while the lock is still held, so two concurrent adds cannot
    // both start a task, and the task is started outside the lock.
    static void add(const std::shared_ptr<Lane>& lane, QThreadPool& pool,
                    std::function<void()> write) {
        {
            std::lock_guard lock(lane->mutex_);
            lane->writes_.push_back(std::move(write));
            if (lane->running_) return;
            lane->running_ = true;
        }
        platform::startHandedOver(pool, [lane] { lane->drain(); });
    }

private:
    // Each write is popped under the lock but run outside it, so adds made during a slow write are
    // not blocked. running_ is cleared under the same lock as the empty check, so a racing add
    // either lands before that check and is run, or sees running_ false and starts a new task.
    void drain() {
        for (;;) {
            std::function<void()> write;
            {
                std::lock_guard lock(mutex_);
                if (writes_.empty()) {
                    running_ = false;
                    return;
                }
                write = std::move(writes_.front());
                writes_.pop_front();
            }
            write();
        }
    }

    std::mutex mutex_;
    std::deque<std::function<void()>> writes_;
    // True from the moment a drain task is requested until that task finds the queue empty.
    bool running_ = false;
};

// delivery_ is bound to this object, and the jobs post their outcomes through it.
StoreWrites::StoreWrites(AppDatabase* database, std::function<void()> refresh,
                         kit::Environment environment,
                         std::function<void(const std::string&)> failed, QObject* parent)
    : QObject(parent),
      database_(database),
      refresh_(std::move(refresh)),
      environment_(std::move(environment)),
      failed_(std::move(failed)),
      delivery_(platform::QueuedDelivery::to(this)),
      lane_(std::make_shared<Lane>()) {}

StoreWrites::~StoreWrites() = default;

void StoreWrites::perform(Action action, std::function<void()> done) {
    // Without a database, `done` runs at once on the caller's thread and refresh is not called.
    if (!database_) {
        if (done) done();
        return;
    }
    // The reports reach this object only while it lives, so `this` is safe in them.
    Lane::add(lane_, environment_.threadPool(),
              [this, database = database_, delivery = delivery_, action = std::move(action),
               done = std::move(done)]() mutable {
                  try {
                      // A fresh store is opened for each write, on the captured database pointer.
                      ScheduleStore store(*database);
                      action(store);
                  } catch (...) {
                      // Any exception is caught, including ones not derived from std::exception.
                      // Its text is logged on the pool thread, then posted so that failed_ runs on
                      // this object's thread. The return skips both `done` and refresh.
                      const std::string error = currentErrorText();
                      log("database")->error("Could not save the settings: {}", error);
                      delivery->post([this, error] {
                          if (failed_) failed_(error);
                      });
                      return;
                  }
                  // `done` runs before refresh_, so the pane sees its own result before the
                  // tracking engine is asked for a sample.
                  delivery->post([this, done = std::move(done)] {
                      if (done) done();
                      if (refresh_) refresh_();
                  });
              });
}

}  // namespace kelto
