#pragma once

#include <chrono>

namespace kelto {

// The clocks a search's time is read from. A pattern is charged for its own work, the CPU time
// of the thread that searches, so that a busy machine, where the thread waits for a core, never
// makes a quick pattern run out of time; the wall clock only bounds how long a caller waits.
class SearchClock {
public:
    virtual ~SearchClock() = default;
    // CPU time the calling thread has used so far.
    virtual std::chrono::nanoseconds threadTime() const = 0;
    virtual std::chrono::steady_clock::time_point now() const = 0;
    // The thread's CPU clock and the steady clock.
    static const SearchClock& system();
};

// What searches may take: `work` of the thread's CPU time and `wait` of wall time.
struct SearchBudget {
    // The wall clock allows this many times the work. Beside twice as many busy threads as
    // cores, on a machine already loaded, a thread was seen to get a fiftieth of a core: it
    // still does all of its work, and a runaway pattern on a thread starved further still gives
    // up within four seconds (the largest budget is 40 ms of work).
    static constexpr int kWaitFactor = 100;

    std::chrono::nanoseconds work{};
    std::chrono::nanoseconds wait{};

    static constexpr SearchBudget of(std::chrono::nanoseconds work) {
        return {work, work * kWaitFactor};
    }
    bool operator==(const SearchBudget&) const = default;
};

// A budget being spent from the moment it is made, by the thread that made it.
class SearchDeadline {
public:
    explicit SearchDeadline(SearchBudget budget, const SearchClock& clock = SearchClock::system());

    // Whether the work or the wait is spent. Cheap while the wall clock says the thread cannot
    // have worked that long yet: only then is the (slower) CPU clock read.
    bool passed() const;
    // A deadline starting now with `most`, cut to what is left of this one.
    SearchDeadline within(SearchBudget most) const;
    const SearchBudget& budget() const { return budget_; }

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    SearchDeadline(SearchBudget budget, const SearchClock& clock, TimePoint started,
                   std::chrono::nanoseconds startWork);

    const SearchClock* clock_;
    SearchBudget budget_;
    TimePoint started_;
    std::chrono::nanoseconds startWork_;
    // Before this the work cannot be spent: a thread works no longer than the wall clock runs.
    mutable TimePoint nextWorkCheck_;
};

}  // namespace kelto
