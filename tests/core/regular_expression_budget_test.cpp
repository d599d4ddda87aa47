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
    nanoseconds threadTime() const override { return worked; }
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

// A search within a subject's budget gets its own budget, cut to what the subject has left.
TEST(SearchDeadline, AnInnerDeadlineGetsWhatIsLeft) {
    struct Case {
        nanoseconds worked;
        nanoseconds waited;
        SearchBudget inner;
    };
    const Case cases[] = {
        {0ms, 0ms, {35ms, 3500ms}},
        {30ms, 100ms, {10ms, 3500ms}},
        {5ms, 3950ms, {35ms, 50ms}},
        {45ms, 4500ms, {0ms, 0ms}},
    };
    for (const auto& c : cases) {
        ManualClock clock;
        const SearchDeadline subject(SearchBudget::of(40ms), clock);
        clock.worked = c.worked;
        clock.waited = c.waited;
        const SearchDeadline inner = subject.within(SearchBudget::of(35ms));
        EXPECT_EQ(inner.budget(), c.inner) << c.worked.count() << " " << c.waited.count();
        // It starts now: none of the subject's earlier time is charged to it twice.
        EXPECT_EQ(inner.passed(), c.inner.work == 0ms);
    }
}

}  // namespace
}  // namespace kelto
