#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/activity_segment.h"
#include "core/calendar.h"
#include "tracking/activity_snapshot.h"

namespace kelto {

// Turns the stream of snapshots into activity segments: extends the open segment while the
// same thing is on screen, closes it on a change or when samples stop coming, drops segments
// too short to keep and gives their time to a neighbour, splits at local midnight, and decides
// when the open segment is due for saving. Every list it returns must be saved in full; one
// segment may come again later (same id) with a later end, or an earlier one when the user
// turns out to have been away.
class SegmentBuilder {
public:
    struct Configuration {
        // A segment never saved and shorter than this is dropped when it closes; also the age
        // at which a segment is first saved.
        double minimumDuration = 3.0;
        // After the first save, the open segment is saved again this often.
        double flushInterval = 30.0;
        // A longer gap between samples ends the open segment at its last sample.
        double maximumSampleGap = 10.0;
        // Local days, midnight and the offsets of new segments.
        Calendar calendar = Calendar::current();
    };

    struct OpenSegment {
        ActivitySegment segment;
        std::string key;
        Date lastSampleAt;
        std::optional<Date> lastSavedAt;
        // The monotonic clock's time of the last sample.
        double lastSampleMonotonic = 0;
    };

    struct ClosedSegment {
        ActivitySegment segment;
        std::string key;
    };

    explicit SegmentBuilder(Configuration configuration);

    // The wall clock reads `now` where the monotonic clock (in seconds) reads `monotonic`: the
    // times given from here on are on that wall clock. Until it is told, the wall clock is
    // taken to run as the monotonic one.
    void setClock(Date now, double monotonic);
    // The segments to save now, in order.
    std::vector<ActivitySegment> observe(const ActivitySnapshot& snapshot);
    // Closes the open segment at `t` and forgets the neighbours; the segments to save.
    std::vector<ActivitySegment> stop(Date t);
    // The same, told the wall clock's time `now` (later than `t` for an idle cut): when `now`
    // lies before the open segment's last sample, the clock stepped back, and the segment ends
    // at that sample instead, whole.
    std::vector<ActivitySegment> stop(Date t, Date now);
    // For an idle cut: no time after the user's last input counts. Ends the open segment there,
    // and cuts back the segments closed since (one that began after it keeps nothing). How
    // much lies after the input goes by the monotonic clock, so a step of the wall clock in
    // between moves nothing.
    std::vector<ActivitySegment> stopAway(Date lastInput);
    // The user gave input at `lastInput`: what ended by then, by the monotonic clock, is beyond
    // any later idle cut.
    void inputAt(Date lastInput);
    // Forgets the open segment and the neighbours without saving anything.
    void discard();
    // Forgets the segments closed since the last input: an idle cut no longer reaches them.
    void forgetClosed();
    // Forgets those of them that `gone` picks.
    void forgetClosed(const std::function<bool(const ActivitySegment&)>& gone);
    std::optional<ActivitySegment> openSegment() const;
    // The open segment as closing it at its last sample would save it; none when there is none
    // or it is too short to keep.
    std::optional<ActivitySegment> openSegmentToKeep() const;

    const Configuration& configuration() const { return configuration_; }

private:
    // A saved segment closed after the last input known, and when it ended by the monotonic
    // clock.
    struct SinceInput {
        ActivitySegment segment;
        double endedMonotonic;
    };

    double monotonicAt(Date t) const;
    std::vector<ActivitySegment> close(Date t);
    // Ends the open segment at `t`, which the monotonic clock read as `monotonic`.
    std::vector<ActivitySegment> close(Date t, double monotonic);
    std::vector<ActivitySegment> extend(Date t);
    void begin(const ActivitySnapshot& snapshot, Date t);
    std::vector<ActivitySegment> saveIfDue(Date t);
    void forgetNeighbours();

    Configuration configuration_;
    std::optional<OpenSegment> open_;
    std::optional<ClosedSegment> lastClosed_;
    std::optional<Date> droppedSince_;
    // Oldest first; each id once.
    std::vector<SinceInput> closedSinceInput_;
    Date clockAt_;
    double clockMonotonic_ = 0;
};

}  // namespace kelto
