#include "reporting/activity_stats.h"

#include <algorithm>

#include "reporting/clock_hours.h"

namespace kelto {
namespace {

// Segments closer than this continue a stretch (or count as a switch between apps).
constexpr double kStretchGap = 120;
// A stretch at least this long counts, whole, as focus.
constexpr double kFocusStretch = 1500;

bool counts(const SegmentTable::Row& s) {
    return s.duration() > 0 && isSliceable(s.startedAt, s.endedAt);
}

// Visits the rows that count, in start order, equal starts in table order.
template <class Visit>
void forEachCountedInStartOrder(const SegmentTable::Rows& rows, Visit&& visit) {
    using Row = SegmentTable::Row;
    auto byStart = [](const Row& a, const Row& b) { return a.startedAt < b.startedAt; };
    // Rows read from the database come in start order already: no copy to sort.
    if (std::is_sorted(rows.begin(), rows.end(), byStart)) {
        for (const Row& s : rows) {
            if (counts(s)) visit(&s);
        }
        return;
    }
    std::vector<const Row*> kept;
    for (const Row& s : rows) {
        if (counts(s)) kept.push_back(&s);
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [&](const Row* a, const Row* b) { return byStart(*a, *b); });
    for (const Row* s : kept) visit(s);
}

}  // namespace

ActivityStats::ActivityStats(const std::vector<StatSegment>& segments, const Calendar& calendar)
    : ActivityStats(SegmentTable(segments), calendar) {}

ActivityStats::ActivityStats(const SegmentTable& segments, const Calendar& calendar) {
    using Row = SegmentTable::Row;
    ClockHours hours(calendar);
    const Row* previous = nullptr;
    double stretch = 0;
    forEachCountedInStartOrder(segments.rows(), [&](const Row* s) {
        const double duration = s->duration();
        trackedSeconds += duration;
        if (s->project != SegmentTable::kNone) assignedSeconds += duration;
        hours.slice(s->startedAt, s->endedAt,
                    [this](int hour, double seconds) { secondsByHour[hour] += seconds; });

        // An overlap is a negative gap and so within reach.
        if (previous && secondsBetween(previous->endedAt, s->startedAt) <= kStretchGap) {
            if (s->app == previous->app) {
                stretch += duration;
            } else {
                ++switches;
                endStretch(stretch);
                stretch = duration;
            }
        } else {
            endStretch(stretch);
            stretch = duration;
        }
        if (!previous) firstActivity = s->startedAt;
        previous = s;
        if (!lastActivity || s->endedAt > *lastActivity) lastActivity = s->endedAt;
    });
    endStretch(stretch);
}

void ActivityStats::endStretch(double seconds) {
    longestStretch = std::max(longestStretch, seconds);
    if (seconds >= kFocusStretch) focusedSeconds += seconds;
}

std::optional<double> ActivityStats::focusScore() const {
    if (trackedSeconds > 0) return focusedSeconds / trackedSeconds;
    return std::nullopt;
}

std::optional<int> ActivityStats::busiestHour() const {
    std::optional<int> best;
    double most = 0;
    // Ascending hours and a strict comparison keep the earlier of equal hours.
    for (const auto& [hour, seconds] : secondsByHour) {
        if (seconds > most) {
            most = seconds;
            best = hour;
        }
    }
    return best;
}

}  // namespace kelto
