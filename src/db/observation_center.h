#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "db/observation.h"

namespace kelto::db::detail {

// Schedules the fetches of a pool's observations on a few worker threads. An observation is
// queued at most once and never runs on two workers at once, so a burst of commits costs at
// most one fetch in progress plus one queued.
class ObservationCenter {
public:
    // Runs a fetch body in a read and collects the tables it read.
    using Runner =
        std::function<void(const std::function<void(Connection&)>&, std::set<std::string>&)>;

    ObservationCenter(int threadCount, Runner runner);
    ~ObservationCenter();

    void start(const std::shared_ptr<ObservationCore>& core);
    // After a commit that changed `tables`.
    void changed(const std::set<std::string>& tables);

private:
    void work();
    void enqueue(std::vector<std::shared_ptr<ObservationCore>> cores);

    const int threadCount_;
    const Runner runner_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<ObservationCore>> queue_;
    std::vector<std::weak_ptr<ObservationCore>> live_;
    std::shared_ptr<ReleaseLane> lane_;
    std::vector<std::thread> workers_;
    bool stopping_ = false;
};

}  // namespace kelto::db::detail
