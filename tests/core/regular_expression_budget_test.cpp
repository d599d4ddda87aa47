#include "core/regular_expression_budget.h"

#include <gtest/gtest.h>

namespace kelto {
namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;

// Clocks set by hand: `worked` of CPU time and `waited` of wall time since the start.
struct ManualClock final : SearchClock {
    nanoseconds worked{0};
    nanoseconds waited{0};
    mutable int reads = 0;
    nanoseconds threadTime() const override {
        ++reads;
        return worked;
    }
    std::chrono::steady_clock::time_point now() const override {
        return std::chrono::steady_clock::time_point(waited);
    }
};

// The work is the thread's CPU time, whatever the wall clock says; the wall clock stops only a
// thread that waited a hundred times its budget.
TEST(SearchDeadline, ChargesTheThreadsWorkAndBoundsItsWait) {
    struct Case {
        nanoseconds worked;
        nanoseconds waited;
        bool passed;
    };
    const Case cases[] = {
        {0ms, 0ms, false},
        {10ms, 10ms, false},
        {1ms, 500ms, false},  // a busy machine: most of the time went to other threads
        {34ms, 3499ms, false},
        {35ms, 35ms, true},
        {35ms, 300ms, true},
        {0ms, 3500ms, true},
    };
    for (const auto& c : cases) {
        ManualClock clock;
        const SearchDeadline deadline(SearchBudget::of(35ms), clock);
        clock.worked = c.worked;
        clock.waited = c.waited;
        EXPECT_EQ(deadline.passed(), c.passed) << c.worked.count() << " " << c.waited.count();
    }
    EXPECT_EQ(SearchBudget::of(35ms), (SearchBudget{.work = 35ms, .wait = 3500ms}));
}

// Once the CPU clock was read, later looks still see further work: a deadline that said "not
// yet" at one look says "passed" when the work is spent.
TEST(SearchDeadline, AnswersAgainAsTheWorkGoesOn) {
    ManualClock clock;
    const SearchDeadline deadline(SearchBudget::of(35ms), clock);
    clock.worked = 5ms;
    clock.waited = 40ms;
    EXPECT_FALSE(deadline.passed());
    clock.worked = 20ms;
    clock.waited = 60ms;
    EXPECT_FALSE(deadline.passed());
    clock.worked = 36ms;
    clock.waited = 80ms;
    EXPECT_TRUE(deadline.passed());
}

// What ran out is told apart: only a pattern that spent its work is slow.
TEST(SearchDeadline, SaysWhetherTheWorkOrTheWaitRanOut) {
    using Spent = SearchDeadline::Spent;
    struct Case {
        nanoseconds worked;
        nanoseconds waited;
        Spent spent;
    };
    const Case cases[] = {
        {34ms, 3499ms, Spent::nothing},
        {35ms, 40ms, Spent::work},
        {35ms, 3500ms, Spent::work},
        {20ms, 3500ms, Spent::wait},
    };
    for (const auto& c : cases) {
        ManualClock clock;
        const SearchDeadline deadline(SearchBudget::of(35ms), clock);
        clock.worked = c.worked;
        clock.waited = c.waited;
        EXPECT_EQ(deadline.spent(), c.spent) << c.worked.count() << " " << c.waited.count();
        // Spent stays spent, whatever the clocks say later.
        clock.worked = 0ms;
        clock.waited = 0ms;
        EXPECT_EQ(deadline.spent(), c.spent) << c.worked.count() << " " << c.waited.count();
    }
}

// The CPU clock costs a system call: deadlines that start within a short span of wall time of
// each other share one reading of it, and a deadline reads it again only once the wall clock
// says its work could be spent.
TEST(SearchDeadline, ReadsTheCPUClockRarely) {
    ManualClock clock;
    for (int i = 0; i < 1000; ++i) {
        clock.waited = SearchClock::kReadingSpan * i / 1000;
        clock.worked = clock.waited / 2;
        const SearchDeadline deadline(SearchBudget::of(35ms), clock);
        for (int look = 0; look < 10; ++look) EXPECT_FALSE(deadline.passed());
    }
    EXPECT_EQ(clock.reads, 1);
    clock.waited += SearchClock::kReadingSpan + 1ns;
    const SearchDeadline later(SearchBudget::of(35ms), clock);
    EXPECT_EQ(clock.reads, 2);
    clock.waited += 34ms;
    EXPECT_FALSE(later.passed());
    EXPECT_EQ(clock.reads, 2);
    clock.waited += 1ms;
    EXPECT_FALSE(later.passed());
    EXPECT_EQ(clock.reads, 3);
}

// A shared reading is at most that old, so a deadline started from it is charged at most that
// much of the work done before it: never a quick search's whole budget.
TEST(SearchDeadline, ASharedReadingChargesLittleOfTheWorkBefore) {
    ManualClock clock;
    { const SearchDeadline first(SearchBudget::of(35ms), clock); }
    clock.waited = SearchClock::kReadingSpan;
    clock.worked = SearchClock::kReadingSpan;
    const SearchDeadline deadline(SearchBudget::of(35ms), clock);
    clock.waited += 34600us;
    clock.worked += 34600us;
    EXPECT_TRUE(deadline.passed());
    ManualClock other;
    other.waited = SearchClock::kReadingSpan;
    other.worked = SearchClock::kReadingSpan;
    const SearchDeadline fresh(SearchBudget::of(35ms), other);
    other.waited += 34600us;
    other.worked += 34600us;
    EXPECT_FALSE(fresh.passed());
}

}  // namespace
}  // namespace kelto
