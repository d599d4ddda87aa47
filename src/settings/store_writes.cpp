#include "settings/store_writes.h"

#include "core/error_text.h"
#include "core/log.h"
#include "schedules/schedule_store.h"
#include "shell/kit/run_in_background.h"

namespace kelto {

StoreWrites::StoreWrites(AppDatabase* database, std::function<void()> refresh,
                         kit::Environment environment,
                         std::function<void(const std::string&)> failed, QObject* parent)
    : QObject(parent),
      database_(database),
      refresh_(std::move(refresh)),
      environment_(std::move(environment)),
      failed_(std::move(failed)) {}

StoreWrites::~StoreWrites() {
    for (Write& write : queue_) {
        environment_.threadPool().start([database = database_, action = std::move(write.action)] {
            try {
                ScheduleStore store(*database);
                action(store);
            } catch (...) {
                log("database")->error("Could not save the settings: {}", currentErrorText());
            }
        });
    }
}

void StoreWrites::perform(Action action, std::function<void()> done) {
    if (!database_) {
        if (done) done();
        return;
    }
    queue_.push_back(Write{std::move(action), std::move(done)});
    if (!running_) next();
}

void StoreWrites::next() {
    if (queue_.empty()) {
        running_ = false;
        return;
    }
    running_ = true;
    Write write = std::move(queue_.front());
    queue_.pop_front();
    kit::runInBackground(
        this, environment_.threadPool(),
        [database = database_, action = std::move(write.action)] {
            ScheduleStore store(*database);
            action(store);
        },
        [this, done = std::move(write.done)] {
            if (done) done();
            if (refresh_) refresh_();
            next();
        },
        {.message = "Could not save the settings",
         .category = "database",
         .handler =
             [this](const std::string& error) {
                 if (failed_) failed_(error);
                 next();
             }});
}

}  // namespace kelto
