#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>

namespace kelto {

// How much (rows, pages) the writes of a long job take, so that each holds the writer for about
// `target`: a quiet machine takes fewer, larger writes, a busy one keeps them short. After a
// write of `amount` that took `took`, the next takes as much as fits the target at that pace, at
// most twice as much and at least `shrink` times as much, within [fewest, most].
struct WritePace {
    std::chrono::milliseconds target{25};
    int fewest = 100;
    int most = 4000;
    // 0: one slow write may take the next down to `fewest` at once.
    double shrink = 0.5;

    int next(int amount, std::chrono::steady_clock::duration took) const {
        const double ratio = std::chrono::duration<double>(target).count() /
                             std::max(std::chrono::duration<double>(took).count(), 1e-6);
        const double wanted = amount * std::clamp(ratio, shrink, 2.0);
        return static_cast<int>(std::clamp(wanted, double(fewest), double(std::max(fewest, most))));
    }
};

// The writes of a long job, each sized to the pace's time by the one before it.
class PacedWrites {
public:
    PacedWrites(const WritePace& pace, int first)
        : pace_(pace), amount_(pace.next(first, pace.target)) {}

    int amount() const { return amount_; }
    // Runs `write(started)`, which calls started() once it holds the writer, and sizes the next
    // write by the time from then to its end (the wait for the writer is not the job's).
    template <class F>
    auto operator()(F&& write) {
        std::optional<std::chrono::steady_clock::time_point> began;
        auto result = write([&] { began = std::chrono::steady_clock::now(); });
        if (began) amount_ = pace_.next(amount_, std::chrono::steady_clock::now() - *began);
        return result;
    }

private:
    WritePace pace_;
    int amount_;
};

// The work of one write of a long job, taken in small units until `length` has passed on the
// monotonic clock since the first began: a busy machine, on which each unit takes longer, gets
// fewer units a write rather than longer writes. A write takes one unit at least, so the job
// always moves on; a unit is then as long as a write can get.
struct TimeSlice {
    std::chrono::steady_clock::duration length{};
    std::function<std::chrono::steady_clock::time_point()> now = std::chrono::steady_clock::now;

    // Runs `unit()`, which returns true once the job is done, until then or the slice is spent;
    // returns whether the job is done.
    template <class Unit>
    bool run(Unit&& unit) const {
        const auto start = now();
        bool done = unit();
        while (!done && now() - start < length) done = unit();
        return done;
    }
};

}  // namespace kelto
