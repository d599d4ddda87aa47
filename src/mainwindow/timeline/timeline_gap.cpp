#include "mainwindow/timeline/timeline_gap.h"

#include <algorithm>
#include <cmath>

#include "core/duration_text.h"
#include "shell/kit/localization.h"

namespace kelto {
namespace {

std::string withLength(std::string_view key, const std::string& length) {
    return kit::L(key, length).toStdString();
}

struct Samples {
    bool inside = false;
    bool outside = false;
};

// Judges the samples start, start + 60 s, ... before end. Between two boundaries of the schedule
// every sample has the same answer, so only the first sample after each boundary is tested: the
// work is proportional to the schedule's boundaries inside the gap, not to its minutes.
Samples sample(const TimelineGap& gap, const WeeklySchedule& workHours, const Calendar& calendar) {
    Samples seen;
    const double length = gap.duration();
    if (!(length > 0) || !std::isfinite(length)) return seen;
    const double count = std::ceil(length / 60);
    for (double k = 0; k < count;) {
        const Date t = gap.start + k * 60;
        (workHours.contains(t, calendar) ? seen.inside : seen.outside) = true;
        if (seen.inside && seen.outside) break;
        auto boundary = workHours.nextBoundary(t, calendar);
        // A weekly schedule that does not change within eight days never changes.
        if (!boundary) break;
        k = std::max(k + 1, std::ceil(secondsBetween(gap.start, *boundary) / 60));
    }
    return seen;
}

}  // namespace

std::string TimelineGap::explanation(const std::optional<WeeklySchedule>& workHours,
                                     const Calendar& calendar) const {
    const std::string length = DurationText::shortText(duration());
    Samples seen;
    if (workHours) seen = sample(*this, *workHours, calendar);
    if (seen.outside && !seen.inside) {
        return withLength("Outside work hours: nothing recorded for %@.", length);
    }
    if (seen.outside) {
        return withLength(
            "Nothing recorded for %@: partly outside work hours, otherwise idle, asleep, paused "
            "or ignored.",
            length);
    }
    return withLength("Nothing recorded for %@: idle, asleep, paused, or an ignored app.", length);
}

}  // namespace kelto
