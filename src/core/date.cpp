#include "core/date.h"

#include <cmath>

namespace kelto {

Date currentDate() {
    auto now = std::chrono::system_clock::now();
    return Date(std::chrono::duration_cast<Seconds>(now.time_since_epoch()));
}

std::optional<std::int64_t> truncatedInt64(double v) {
    // 2^63 is exactly representable; every double below it converts safely.
    constexpr double kLimit = 9223372036854775808.0;
    if (!std::isfinite(v)) return std::nullopt;
    double t = std::trunc(v);
    if (t >= kLimit || t < -kLimit) return std::nullopt;
    return static_cast<std::int64_t>(t);
}

}  // namespace kelto
