#pragma once

#include <algorithm>
#include <chrono>

namespace kelto {

// How many rows the writes of a long job take, so that each holds the writer for about `target`:
// a quiet machine takes fewer, larger writes, a busy one keeps them short. After a write of `rows`
// that took `took`, the next takes as many as fit the target at that pace, at most twice or half
// as many, within [fewest, most].
struct WritePace {
    std::chrono::milliseconds target{25};
    int fewest = 100;
    int most = 4000;

    int next(int rows, std::chrono::steady_clock::duration took) const {
        const double ratio = std::chrono::duration<double>(target).count() /
                             std::max(std::chrono::duration<double>(took).count(), 1e-6);
        const double wanted = rows * std::clamp(ratio, 0.5, 2.0);
        return static_cast<int>(std::clamp(wanted, double(fewest), double(std::max(fewest, most))));
    }
};

}  // namespace kelto
