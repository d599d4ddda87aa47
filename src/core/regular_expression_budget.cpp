#include "core/regular_expression_budget.h"

#include <time.h>

#include <algorithm>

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
    std::chrono::steady_clock::time_point now() const override {
        return std::chrono::steady_clock::now();
    }
};

}  // namespace

const SearchClock& SearchClock::system() {
    static const SystemClock clock;
    return clock;
}

SearchDeadline::SearchDeadline(SearchBudget budget, const SearchClock& clock)
    : SearchDeadline(budget, clock, clock.now(), clock.threadTime()) {}

SearchDeadline::SearchDeadline(SearchBudget budget, const SearchClock& clock, TimePoint started,
                               nanoseconds startWork)
    : clock_(&clock),
      budget_(budget),
      started_(started),
      startWork_(startWork),
      nextWorkCheck_(started + budget.work) {}

bool SearchDeadline::passed() const {
    const TimePoint now = clock_->now();
    if (now - started_ >= budget_.wait) return true;
    if (now < nextWorkCheck_) return false;
    const nanoseconds left = budget_.work - (clock_->threadTime() - startWork_);
    if (left <= nanoseconds::zero()) return true;
    nextWorkCheck_ = now + left;
    return false;
}

SearchDeadline SearchDeadline::within(SearchBudget most) const {
    const TimePoint now = clock_->now();
    const nanoseconds work = clock_->threadTime();
    auto cut = [](nanoseconds left, nanoseconds most) {
        return std::max(nanoseconds::zero(), std::min(left, most));
    };
    const SearchBudget left{.work = cut(budget_.work - (work - startWork_), most.work),
                            .wait = cut(budget_.wait - (now - started_), most.wait)};
    return SearchDeadline(left, *clock_, now, work);
}

}  // namespace kelto
