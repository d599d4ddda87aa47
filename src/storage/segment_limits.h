#pragma once

namespace kelto {

// No stored segment lasts longer than this: every segment ends at its local midnight at the
// latest, and the longest local day has 25 hours.
inline constexpr double kLongestSegmentSeconds = 90000;

}  // namespace kelto
