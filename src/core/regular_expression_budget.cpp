#include "core/regular_expression_budget.h"

#include <time.h>

#include <algorithm>
#include <atomic>

namespace kelto {
namespace {

using std::chrono::nanoseconds;

class SystemClock final : public SearchClock {
public:
    nanoseconds threadTime() const override {
        timespec spent{};
        // Without a CPU clock the wall clock stands in: waits count again, but searches end.
        if (::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent) != 0) {
            return std::chrono::steady_clock::now().time_since_epoch();
        }
        return std::chrono::seconds(spent.tv_sec) + nanoseconds(spent.tv_nsec);
    }
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
};

std::atomic<std::uint64_t> nextClockID{1};

// The thread's last reading, and of which clock (0: none yet).
struct LastReading {
    std::uint64_t clock = 0;
    SearchClock::Reading reading;
};
thread_local LastReading last;

}  // namespace

SearchClock::SearchClock() : id_(nextClockID.fetch_add(1, std::memory_order_relaxed)) {}

SearchClock::Reading SearchClock::recentWork(TimePoint now) const {
    if (last.clock == id_ && now >= last.reading.at && now - last.reading.at <= kReadingSpan) {
        return last.reading;
    }
    // Taken after `now`: the work read is never less than the thread's at `now`, so the work
    // charged from it never runs ahead of the wall clock from `now`.
    last = {id_, {now, threadTime()}};
    return last.reading;
}

const SearchClock& SearchClock::system() {
    static const SystemClock clock;
    return clock;
}

SearchDeadline::SearchDeadline(SearchBudget budget, const SearchClock& clock)
    : SearchDeadline(budget, clock, clock.now()) {}

SearchDeadline::SearchDeadline(SearchBudget budget, const SearchClock& clock, TimePoint started)
    : clock_(&clock), budget_(budget), started_(started) {
    if (budget.work == SearchBudget::kUntimed) {
        startWork_ = {};
        nextWorkCheck_ = TimePoint::max();
        return;
    }
    const SearchClock::Reading reading = clock.recentWork(started);
    startWork_ = reading.work;
    nextWorkCheck_ = reading.at + budget.work;
}

SearchDeadline::Spent SearchDeadline::spent() const {
    if (spent_ != Spent::nothing || untimed()) return spent_;
    const TimePoint now = clock_->now();
    if (now >= nextWorkCheck_) {
        const nanoseconds left = budget_.work - (clock_->threadTime() - startWork_);
        if (left <= nanoseconds::zero()) return spent_ = Spent::work;
        nextWorkCheck_ = now + left;
    }
    if (budget_.wait != SearchBudget::kUntimed && now - started_ >= budget_.wait) {
        spent_ = Spent::wait;
    }
    return spent_;
}

SearchDeadline::Spent SearchDeadline::spent(std::int32_t steps, std::int32_t most,
                                            nanoseconds mostWork) const {
    steps_ = std::max(steps_, steps);
    if (spent_ == Spent::nothing && most > 0 && steps >= most) {
        spent_ = Spent::steps;
    }
    // Read at every step: a step of the searches given less work takes far longer than the read.
    if (spent_ == Spent::nothing && mostWork < budget_.work &&
        clock_->threadTime() - startWork_ >= mostWork) {
        spent_ = Spent::work;
    }
    return spent();
}

}  // namespace kelto
