/*
 * Turns a seconds count into a label of its largest whole units: 3725 gives 3725 / 3600 = 1 hour
 * and 3725 % 3600 / 60 = 2 minutes, "1h 02m".
 */
#include "core/duration_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>

#include "core/date.h"

namespace kelto::DurationText {

std::string shortText(double seconds) {
    // A value truncation cannot represent becomes 0, and negatives clamp to 0.
    std::int64_t n = std::max<std::int64_t>(truncatedInt64(seconds).value_or(0), 0);
    if (n < 60) return fmt::format("{}s", n);
    if (n < 3600) return fmt::format("{}m", n / 60);
    // Hours are never turned into days.
    return fmt::format("{}h {:02}m", n / 3600, n % 3600 / 60);
}

}  // namespace kelto::DurationText
