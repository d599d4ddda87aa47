#pragma once

#include <QThreadPool>

#include <functional>
#include <string>

#include "shell/kit/keyed_task.h"

namespace kelto::kit {

// Reloads of one figure with at most one read in flight: a request while a read runs asks for
// exactly one more, which starts when the running one ends and whose result supersedes it (the
// older result is dropped). A burst of requests costs two reads, not one per request, and the
// newest figure always arrives.
template <class Result>
class CoalescedReload {
public:
    // Builds the read from the state at the moment it starts.
    using MakeWork = std::function<std::function<Result()>()>;

    CoalescedReload(QObject* receiver, MakeWork makeWork, std::function<void(Result)> onResult,
                    std::function<void(const std::string&)> onError,
                    QThreadPool* pool = nullptr)
        : makeWork_(std::move(makeWork)),
          onResult_(std::move(onResult)),
          onError_(std::move(onError)),
          task_(
              receiver, [this](Result r) { finished([&] { onResult_(std::move(r)); }); },
              [this](const std::string& e) { finished([&] { onError_(e); }); }, pool) {}

    void request() {
        if (task_.isRunning()) {
            pending_ = true;
            return;
        }
        start();
    }
    // Drops the read under way and any pending one.
    void cancel() {
        pending_ = false;
        task_.cancel();
    }
    bool isRunning() const { return task_.isRunning(); }

private:
    template <class Deliver>
    void finished(Deliver&& deliver) {
        if (pending_) {
            pending_ = false;
            start();
            return;
        }
        deliver();
    }
    void start() { task_.restart(++reads_, makeWork_()); }

    MakeWork makeWork_;
    std::function<void(Result)> onResult_;
    std::function<void(const std::string&)> onError_;
    KeyedTask<unsigned long, Result> task_;
    unsigned long reads_ = 0;
    bool pending_ = false;
};

}  // namespace kelto::kit
