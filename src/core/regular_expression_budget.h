#pragma once

#include <chrono>
#include <cstdint>

namespace kelto {

// The clocks a search's time is read from. A pattern is charged for its own work, the CPU time
// of the thread that searches, so that a busy machine, where the thread waits for a core, never
// makes a quick pattern run out of time; the wall clock only bounds how long a caller waits.
class SearchClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // A reading of the thread's CPU time and the wall time it was taken at.
    struct Reading {
        TimePoint at;
        std::chrono::nanoseconds work;
    };
    // A reading this old at most stands in for the thread's CPU time at the start of a search.
    static constexpr std::chrono::microseconds kReadingSpan{500};

    SearchClock();
    virtual ~SearchClock() = default;
    // CPU time the calling thread has used so far.
    virtual std::chrono::nanoseconds threadTime() const = 0;
    virtual TimePoint now() const = 0;
    // The calling thread's CPU time as of at most `kReadingSpan` before `now`: the CPU clock is
    // a system call here, some seventy times the cost of the wall clock, and thousands of short
    // searches in a row need no more than one reading between them.
    Reading recentWork(TimePoint now) const;
    // The thread's CPU clock and the steady clock.
    static const SearchClock& system();

private:
    std::uint64_t id_;
};

// What searches may take: `work` of the thread's CPU time and `wait` of wall time, and where
// `steps` is not zero, that many of the engine's steps.
struct SearchBudget {
    // No bound of time.
    static constexpr std::chrono::nanoseconds kUntimed = std::chrono::nanoseconds::max();

    // The wall clock allows this many times the work. Beside twice as many busy threads as
    // cores, on a machine already loaded, a thread was seen to get a fiftieth of a core: it
    // still does all of its work, and a runaway pattern on a thread starved further still gives
    // up within four seconds (the largest budget is 40 ms of work).
    static constexpr int kWaitFactor = 100;

    std::chrono::nanoseconds work{};
    std::chrono::nanoseconds wait{};
    // ICU's count of its own work: a step is ten thousand backtracking moves, some 0.1 to 0.2 ms
    // of a core. The same search takes the same steps on any machine, however loaded.
    std::int32_t steps = 0;

    static constexpr SearchBudget of(std::chrono::nanoseconds work) {
        return {work, work * kWaitFactor};
    }
    // Only the engine's steps, whatever the clocks say: the same answer on any machine.
    static constexpr SearchBudget ofSteps(std::int32_t steps) {
        return {kUntimed, kUntimed, steps};
    }
    bool operator==(const SearchBudget&) const = default;
};

// A budget being spent from the moment it is made, by the thread that made it.
class SearchDeadline {
public:
    enum class Spent { nothing, steps, work, wait };

    explicit SearchDeadline(SearchBudget budget, const SearchClock& clock = SearchClock::system());
    // Started at `started`, which the clock's `now()` gave just before.
    SearchDeadline(SearchBudget budget, const SearchClock& clock, SearchClock::TimePoint started);

    // Which of the work and the wait is spent, the work first; once spent, it stays so. Cheap
    // while the wall clock says the thread cannot have worked that long yet: only then is the
    // CPU clock read.
    Spent spent() const;
    bool passed() const { return spent() != Spent::nothing; }
    // The same once the engine has taken `steps` steps of the search; the steps are spent first.
    Spent spent(std::int32_t steps) const { return spent(steps, budget_.steps); }
    bool passed(std::int32_t steps) const { return spent(steps) != Spent::nothing; }
    // The same where the search may take at most `most` steps (none: 0) and `mostWork` of the
    // thread's CPU time, less than the budget's.
    Spent spent(std::int32_t steps, std::int32_t most,
                std::chrono::nanoseconds mostWork = SearchBudget::kUntimed) const;
    const SearchBudget& budget() const { return budget_; }
    // The most steps the engine said it had taken: none for a search that ends within its
    // first ten thousand backtracking moves.
    std::int32_t steps() const { return steps_; }

private:
    using TimePoint = SearchClock::TimePoint;

    bool untimed() const {
        return budget_.work == SearchBudget::kUntimed && budget_.wait == SearchBudget::kUntimed;
    }

    const SearchClock* clock_;
    SearchBudget budget_;
    TimePoint started_;
    // The thread's CPU time at or a little before the start: the work charged may include up
    // to `SearchClock::kReadingSpan` of what the thread did just before.
    std::chrono::nanoseconds startWork_;
    // Before this the work cannot be spent: a thread works no longer than the wall clock runs.
    mutable TimePoint nextWorkCheck_;
    mutable Spent spent_ = Spent::nothing;
    mutable std::int32_t steps_ = 0;
};

}  // namespace kelto
