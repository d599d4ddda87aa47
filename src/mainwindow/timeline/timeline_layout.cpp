/*
 * Computes the timeline's layout from plain vectors: the visible hour range, the merging of
 * segments into blocks, per-app columns, side-by-side slots for calendar events, the gaps between
 * blocks, keyboard neighbours and the widening of a selection. Sorting goes through
 * sortedPointers, which stably sorts pointers into the caller's vector, so inputs are neither
 * copied nor reordered and equal keys keep their input order. wholeBlocks chains columns and
 * blocks to rebuild the arrangement the screen shows, so its result matches the blocks drawn for
 * the same grouping, duration and limit. No function keeps state between calls.
 */
#include "mainwindow/timeline/timeline_layout.h"

#include <algorithm>
#include <unordered_map>

#include "shell/kit/localization.h"

namespace kelto::TimelineLayout {
namespace {

// The returned pointers point into items, so they stay usable only while items is alive and
// unchanged.
template <class T, class Less>
std::vector<const T*> sortedPointers(const std::vector<T>& items, Less less) {
    std::vector<const T*> sorted;
    sorted.reserve(items.size());
    for (const T& item : items) sorted.push_back(&item);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const T* a, const T* b) { return less(*a, *b); });
    return sorted;
}

}  // namespace

// The title is localised afresh on every call, so it follows the current language.
std::string otherAppsTitle() { return kit::L("Other apps").toStdString(); }

DateInterval visibleRange(const std::vector<TimelineSegment>& segments,
                          const std::vector<CalendarEvent>& events, DateInterval day, Date now,
                          const Calendar& calendar) {
    std::optional<Date> earliest, latest;
    // Only intervals that overlap the day count, and the test is strict: something ending exactly
    // at day.start is ignored. A start before the day can still be taken here; the return value
    // clamps it.
    auto consider = [&](Date start, Date end) {
        if (!(end > day.start && start < day.end)) return;
        earliest = earliest ? std::min(*earliest, start) : start;
        latest = latest ? std::max(*latest, end) : end;
    };
    for (const auto& s : segments) consider(s.startedAt, s.endedAt);
    for (const auto& e : events) {
        if (!e.isAllDay) consider(e.start, e.end);
    }
    // On the current day, now is always inside the range, even before anything is recorded.
    if (day.start <= now && now <= day.end) {
        earliest = std::min(earliest.value_or(now), now);
        latest = std::max(latest.value_or(now), now);
    }
    if (!earliest || !latest) {
        // Elapsed hours, not wall-clock fields: on a spring-forward day 8 hours after midnight
        // is 09:00.
        return {calendar.adding(CalendarUnit::hour, 8, day.start),
                calendar.adding(CalendarUnit::hour, 18, day.start)};
    }
    // The latest hour is looked up one second before the end, so an end exactly on the hour adds
    // no extra hour. An end at 11:00 gives upper 11:00, an end at 11:20 gives 12:00, and an
    // earliest of 09:40 gives 09:00. If no hour interval is found, the raw bounds are used.
    auto earliestHour = calendar.dateInterval(CalendarUnit::hour, *earliest);
    auto latestHour = calendar.dateInterval(CalendarUnit::hour, *latest - 1.0);
    const Date lower = earliestHour ? earliestHour->start : *earliest;
    const Date upper = latestHour ? latestHour->end : *latest;
    // The range is widened to at least an hour past lower and then clamped to the day. If the only
    // input is now at exactly 14:00, lower and upper are both 14:00 and the result is 14:00 to
    // 15:00.
    return {std::max(lower, day.start), std::min(day.end, std::max(upper, lower + 3600.0))};
}

std::vector<TimelineBlock> blocks(const std::vector<TimelineSegment>& segments,
                                  double minimumDuration) {
    // Segments are taken in start order, so only a segment's immediate predecessor block can
    // absorb it.
    auto sorted = sortedPointers(segments, [](const TimelineSegment& a, const TimelineSegment& b) {
        return a.startedAt < b.startedAt;
    });
    std::vector<TimelineBlock> result;
    for (const TimelineSegment* s : sorted) {
        // Merging needs both a short hop and one short side. Two 10-minute segments of the same
        // app and project 1 minute apart, with a 5-minute minimum, stay separate blocks because
        // neither is short.
        if (!result.empty()) {
            TimelineBlock& last = result.back();
            if (last.appID() == s->appID && last.projectID() == s->projectID &&
                secondsBetween(last.end(), s->startedAt) <= minimumDuration &&
                (last.duration() < minimumDuration || s->duration() < minimumDuration)) {
                last.append(*s);
                continue;
            }
        }
        result.emplace_back(*s);
    }
    return result;
}

std::vector<TimelineColumn> columns(const std::vector<TimelineSegment>& segments, int limit) {
    // A limit of zero or below is treated as 1, which puts every app into the shared lane whenever
    // there are at least two apps.
    limit = std::max(limit, 1);
    // Lanes of indices first: the segments are copied once, into the lane that shows them.
    struct Lane {
        const TimelineSegment* first;
        double seconds = 0;
        std::vector<std::size_t> members;
    };
    std::vector<Lane> lanes;
    // The keys view the segments' own app ids, so no strings are copied; they stay valid while
    // segments does.
    std::unordered_map<std::string_view, std::size_t> laneOfApp;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const auto& s = segments[i];
        // The first segment seen for an app opens its lane, and the column later takes that
        // segment's id and name.
        auto [it, added] = laneOfApp.try_emplace(s.appID, lanes.size());
        if (added) lanes.push_back({&s, 0, {}});
        Lane& lane = lanes[it->second];
        lane.seconds += s.duration();
        lane.members.push_back(i);
    }
    // Lanes are ordered by total seconds, largest first; the stable sort keeps first-appearance
    // order for equal totals.
    std::stable_sort(lanes.begin(), lanes.end(),
                     [](const Lane& a, const Lane& b) { return a.seconds > b.seconds; });

    auto column = [&](const Lane& lane) {
        TimelineColumn c{lane.first->appID, lane.first->appName, lane.seconds, {}};
        c.segments.reserve(lane.members.size());
        for (std::size_t i : lane.members) c.segments.push_back(segments[i]);
        return c;
    };
    std::vector<TimelineColumn> result;
    // If all lanes fit they are all kept; otherwise limit-1 are kept, leaving one slot for the
    // shared lane. With 5 apps and a limit of 3, the 2 largest are kept and the other 3 share a
    // lane, giving 3 columns.
    const auto kept = std::min(lanes.size(), lanes.size() <= static_cast<std::size_t>(limit)
                                                 ? lanes.size()
                                                 : static_cast<std::size_t>(limit - 1));
    for (std::size_t i = 0; i < kept; ++i) result.push_back(column(lanes[i]));
    if (kept == lanes.size()) return result;

    Lane other{nullptr, 0, {}};
    for (std::size_t i = kept; i < lanes.size(); ++i) {
        other.seconds += lanes[i].seconds;
        other.members.insert(other.members.end(), lanes[i].members.begin(), lanes[i].members.end());
    }
    // Members were gathered lane by lane, so they are sorted back into start order; segments with
    // equal starts keep their lane order. The shared column has no app id.
    std::stable_sort(other.members.begin(), other.members.end(), [&](std::size_t a, std::size_t b) {
        return segments[a].startedAt < segments[b].startedAt;
    });
    TimelineColumn last{std::nullopt, otherAppsTitle(), other.seconds, {}};
    last.segments.reserve(other.members.size());
    for (std::size_t i : other.members) last.segments.push_back(segments[i]);
    result.push_back(std::move(last));
    return result;
}

std::vector<EventSlot> eventSlots(const std::vector<CalendarEvent>& events) {
    std::vector<const CalendarEvent*> timed;
    for (const auto& e : events) {
        if (!e.isAllDay) timed.push_back(&e);
    }
    std::stable_sort(timed.begin(), timed.end(), [](const CalendarEvent* a, const CalendarEvent* b) {
        if (a->start != b->start) return a->start < b->start;
        return a->id < b->id;
    });

    std::vector<EventSlot> result;
    result.reserve(timed.size());
    // A cluster is a run of events chained by overlap. All of its events get the same columnCount,
    // the number of columns the cluster opened.
    std::size_t clusterBegin = 0;
    std::optional<Date> clusterEnd;
    // The latest end of the events placed in each column of the current cluster: a column is
    // free for an event once all of its events have ended by the event's start.
    std::vector<Date> columnEnds;
    auto closeCluster = [&] {
        const int count = static_cast<int>(columnEnds.size());
        for (std::size_t i = clusterBegin; i < result.size(); ++i) result[i].columnCount = count;
        clusterBegin = result.size();
        columnEnds.clear();
    };
    for (const CalendarEvent* e : timed) {
        // Events are in start order, so one that starts at or after the latest end so far overlaps
        // nothing before it. An event that merely touches the previous end starts a new cluster.
        if (clusterEnd && e->start >= *clusterEnd) closeCluster();
        std::size_t column = 0;
        while (column < columnEnds.size() && columnEnds[column] > e->start) ++column;
        if (column == columnEnds.size()) {
            columnEnds.push_back(e->end);
        } else {
            columnEnds[column] = std::max(columnEnds[column], e->end);
        }
        result.push_back({*e, static_cast<int>(column), 1});
        clusterEnd = clusterEnd ? std::max(*clusterEnd, e->end) : e->end;
    }
    // This closes the last cluster; with no timed events it changes nothing.
    closeCluster();
    return result;
}

std::optional<TimelineBlock> neighbour(const std::set<std::string>& selectedIDs,
                                       const std::vector<TimelineBlock>& blocks, int step) {
    if (blocks.empty()) return std::nullopt;
    // The id breaks start ties, so the order, and therefore the move, is the same whatever order
    // the blocks come in.
    auto sorted = sortedPointers(blocks, [](const TimelineBlock& a, const TimelineBlock& b) {
        if (a.start() != b.start()) return a.start() < b.start();
        return a.id() < b.id();
    });
    std::optional<std::ptrdiff_t> first, last;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const auto& segments = sorted[i]->segments();
        bool selected = std::any_of(segments.begin(), segments.end(), [&](const auto& s) {
            return selectedIDs.contains(s.id);
        });
        if (!selected) continue;
        if (!first) first = static_cast<std::ptrdiff_t>(i);
        last = static_cast<std::ptrdiff_t>(i);
    }
    // With 5 blocks and blocks 1 and 3 selected, step +1 gives block 4, step -1 gives block 0, and
    // step +3 gives 6, which is clamped to 4.
    const auto lastPosition = static_cast<std::ptrdiff_t>(sorted.size()) - 1;
    std::ptrdiff_t target;
    if (step > 0) {
        target = last ? *last + step : 0;
    } else {
        target = first ? *first + step : lastPosition;
    }
    return *sorted[std::clamp<std::ptrdiff_t>(target, 0, lastPosition)];
}

std::vector<TimelineGap> gaps(const std::vector<TimelineBlock>& blocks, double minimum) {
    auto sorted = sortedPointers(blocks, [](const TimelineBlock& a, const TimelineBlock& b) {
        return a.start() < b.start();
    });
    std::vector<TimelineGap> result;
    std::optional<Date> latestEnd;
    for (const TimelineBlock* b : sorted) {
        // The gap is measured from the furthest end seen so far, so a short block inside a long
        // one cannot open a false gap. Blocks 9:00–10:00, 9:15–9:30 and 10:20–… with a 10-minute
        // minimum yield only the gap 10:00–10:20.
        if (latestEnd && secondsBetween(*latestEnd, b->start()) >= minimum) {
            result.push_back({*latestEnd, b->start()});
        }
        latestEnd = std::max(latestEnd.value_or(b->end()), b->end());
    }
    return result;
}

std::set<std::string> wholeBlocks(const std::set<std::string>& selectedIDs,
                                  const std::vector<TimelineSegment>& segments,
                                  TimelineGrouping grouping, double minimumDuration,
                                  int columnLimit) {
    std::set<std::string> result;
    // An empty selection returns early, before any columns or blocks are built.
    if (selectedIDs.empty()) return result;
    auto take = [&](const std::vector<TimelineSegment>& lane) {
        for (const TimelineBlock& block : blocks(lane, minimumDuration)) {
            const auto& members = block.segments();
            if (std::none_of(members.begin(), members.end(),
                             [&](const auto& s) { return selectedIDs.contains(s.id); })) {
                continue;
            }
            for (const auto& s : members) result.insert(s.id);
        }
    };
    // Grouped by app, blocks merge within each column exactly as drawn. Any other grouping treats
    // all segments as a single lane.
    if (grouping == TimelineGrouping::byApp) {
        for (const TimelineColumn& column : columns(segments, columnLimit)) take(column.segments);
    } else {
        take(segments);
    }
    return result;
}

}  // namespace kelto::TimelineLayout
