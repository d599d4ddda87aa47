#pragma once

#include <string>

namespace kelto::DurationText {

// Compact text of a number of seconds: "45s", "12m", "3h 05m". Fractions are dropped; negative,
// non-finite and out-of-range values read as "0s".
std::string shortText(double seconds);

}  // namespace kelto::DurationText
