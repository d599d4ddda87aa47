#pragma once

#include <chrono>

#include "core/regular_expression_budget.h"

namespace kelto::testing {

// The clocks of a thread on a loaded machine, made from its real CPU time: the wall clock runs
// `share` times as fast as the thread works (it gets one share-th of a core), and every look at
// it finds `waitedPerLook` more gone by. A thread that is not `working` has a CPU clock that
// stands still. One thread's clock: make it on the thread that searches.
class StarvedClock final : public SearchClock {
public:
    struct Load {
        int share = 1;
        std::chrono::nanoseconds waitedPerLook{0};
        bool working = true;
    };

    explicit StarvedClock(Load load) : load_(load), start_(system().threadTime()) {}

    std::chrono::nanoseconds threadTime() const override {
        return load_.working ? worked() : std::chrono::nanoseconds::zero();
    }
    std::chrono::steady_clock::time_point now() const override {
        ++looks_;
        return std::chrono::steady_clock::time_point(load_.share * worked() +
                                                     looks_ * load_.waitedPerLook + skipped_);
    }
    // How often the wall clock was read.
    long looks() const { return looks_; }
    // The wall clock jumps ahead: the thread slept, or stood still that long.
    void skip(std::chrono::nanoseconds skipped) { skipped_ += skipped; }

private:
    std::chrono::nanoseconds worked() const { return system().threadTime() - start_; }

    Load load_;
    std::chrono::nanoseconds start_;
    mutable long looks_ = 0;
    std::chrono::nanoseconds skipped_{0};
};

}  // namespace kelto::testing
