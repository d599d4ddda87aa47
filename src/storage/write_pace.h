#pragma once

#include <algorithm>
#include <chrono>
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

}  // namespace kelto
