#include "tracking/segment_builder.h"

#include <algorithm>
#include <cmath>

#include "core/uuid_v7.h"

namespace kelto {
namespace {

// A segment never ends before it starts (an idle cut may reach back past its start).
void endAt(ActivitySegment& segment, Date t) {
    segment.endedAt = std::max(t, segment.startedAt);
}

template <typename Entry>
void eraseID(std::vector<Entry>& entries, const std::string& id) {
    std::erase_if(entries, [&](const Entry& e) { return e.segment.id == id; });
}

}  // namespace

SegmentBuilder::SegmentBuilder(Configuration configuration)
    : configuration_(std::move(configuration)) {}

void SegmentBuilder::setClock(Date now, double monotonic) {
    clockAt_ = now;
    clockMonotonic_ = monotonic;
}

double SegmentBuilder::monotonicAt(Date t) const {
    return clockMonotonic_ + secondsBetween(clockAt_, t);
}

std::vector<ActivitySegment> SegmentBuilder::observe(const ActivitySnapshot& snapshot) {
    Date t = snapshot.timestamp;
    if (!open_) {
        begin(snapshot, t);
        return {};
    }
    // After a gap the time since the last sample belongs to no segment. When the wall clock has
    // stepped back behind the last sample, the open segment keeps what it has: it ends there,
    // whole, and what follows starts at the new time.
    if (secondsBetween(open_->lastSampleAt, t) > configuration_.maximumSampleGap ||
        t < open_->lastSampleAt) {
        auto closed = close(open_->lastSampleAt, open_->lastSampleMonotonic);
        forgetNeighbours();
        begin(snapshot, t);
        return closed;
    }
    if (snapshot.key() != open_->key) {
        // The neighbours stay, so the new segment may reopen the last one or take dropped time.
        auto closed = close(t);
        begin(snapshot, t);
        return closed;
    }
    return extend(t);
}

std::vector<ActivitySegment> SegmentBuilder::stop(Date t) {
    auto closed = close(t);
    forgetNeighbours();
    return closed;
}

std::vector<ActivitySegment> SegmentBuilder::stop(Date t, Date now) {
    if (open_ && now < open_->lastSampleAt) {
        auto closed = close(open_->lastSampleAt, open_->lastSampleMonotonic);
        forgetNeighbours();
        return closed;
    }
    return stop(t);
}

std::vector<ActivitySegment> SegmentBuilder::stopAway(Date lastInput) {
    // Each end is taken back by the time it lies after the input, on the wall clock it was
    // recorded by.
    const double input = monotonicAt(lastInput);
    std::vector<ActivitySegment> cut;
    for (auto& [segment, endedMonotonic] : closedSinceInput_) {
        const double away = endedMonotonic - input;
        if (!(away > 0)) continue;
        endAt(segment, segment.endedAt - away);
        cut.push_back(std::move(segment));
    }
    if (open_) {
        const double away = open_->lastSampleMonotonic - input;
        auto closed = close(std::isnan(away) ? lastInput : open_->lastSampleAt - away, input);
        cut.insert(cut.end(), std::make_move_iterator(closed.begin()),
                   std::make_move_iterator(closed.end()));
    }
    forgetNeighbours();
    closedSinceInput_.clear();
    return cut;
}

void SegmentBuilder::inputAt(Date lastInput) {
    // A time that compares with nothing keeps nothing either.
    const double input = monotonicAt(lastInput);
    std::erase_if(closedSinceInput_,
                  [&](const SinceInput& s) { return !(s.endedMonotonic > input); });
}

void SegmentBuilder::discard() {
    open_.reset();
    forgetNeighbours();
    forgetClosed();
}

void SegmentBuilder::forgetClosed() {
    closedSinceInput_.clear();
}

void SegmentBuilder::forgetClosed(const std::function<bool(const ActivitySegment&)>& gone) {
    std::erase_if(closedSinceInput_, [&](const SinceInput& s) { return gone(s.segment); });
}

std::optional<ActivitySegment> SegmentBuilder::openSegment() const {
    if (!open_) return std::nullopt;
    return open_->segment;
}

std::optional<ActivitySegment> SegmentBuilder::openSegmentToKeep() const {
    if (!open_) return std::nullopt;
    ActivitySegment segment = open_->segment;
    endAt(segment, open_->lastSampleAt);
    // As close() decides.
    if (!open_->lastSavedAt && segment.duration() < configuration_.minimumDuration) {
        return std::nullopt;
    }
    return segment;
}

std::vector<ActivitySegment> SegmentBuilder::close(Date t) {
    return close(t, monotonicAt(t));
}

std::vector<ActivitySegment> SegmentBuilder::close(Date t, double monotonic) {
    if (!open_) return {};
    OpenSegment segment = std::move(*open_);
    open_.reset();
    endAt(segment.segment, t);
    // Once saved, a segment is never dropped, however short it becomes.
    if (!segment.lastSavedAt && segment.segment.duration() < configuration_.minimumDuration) {
        if (!droppedSince_) droppedSince_ = segment.segment.startedAt;
        return {};
    }
    lastClosed_ = ClosedSegment{segment.segment, segment.key};
    droppedSince_.reset();
    eraseID(closedSinceInput_, segment.segment.id);
    closedSinceInput_.push_back({segment.segment, monotonic});
    return {std::move(segment.segment)};
}

std::vector<ActivitySegment> SegmentBuilder::extend(Date t) {
    if (!open_) return {};
    const Calendar& calendar = configuration_.calendar;
    Date midnight = calendar.startOfDay(t);
    // Same local day as the start.
    if (midnight <= open_->segment.startedAt) {
        endAt(open_->segment, t);
        open_->lastSampleAt = t;
        open_->lastSampleMonotonic = monotonicAt(t);
        return saveIfDue(t);
    }
    // Crossing midnight: the same activity continues as a new record from midnight. A part
    // before midnight too short to keep is dropped, and with the neighbours forgotten its time
    // is lost.
    ActivitySegment next = open_->segment;
    std::string key = open_->key;
    auto closed = close(midnight);
    forgetNeighbours();
    next.id = KeltoID::make(midnight);
    next.startedAt = midnight;
    endAt(next, t);
    next.tzOffset = calendar.secondsFromGMT(midnight);
    next.createdAt = t;
    next.updatedHLC.clear();
    open_ = OpenSegment{std::move(next), std::move(key), t, std::nullopt, monotonicAt(t)};
    auto due = saveIfDue(t);
    closed.insert(closed.end(), due.begin(), due.end());
    return closed;
}

void SegmentBuilder::begin(const ActivitySnapshot& snapshot, Date t) {
    std::string key = snapshot.key();
    if (lastClosed_ && droppedSince_ && lastClosed_->key == key &&
        lastClosed_->segment.endedAt == *droppedSince_) {
        // Back to the last closed activity after interruptions all too short to keep: they
        // count as part of it, and the row saved at its close is replaced.
        ActivitySegment segment = lastClosed_->segment;
        eraseID(closedSinceInput_, segment.id);
        endAt(segment, t);
        open_ = OpenSegment{std::move(segment), std::move(key), t, droppedSince_, monotonicAt(t)};
        forgetNeighbours();
        return;
    }
    Date start = droppedSince_.value_or(t);
    droppedSince_.reset();
    ActivitySegment segment;
    segment.id = KeltoID::make(start);
    segment.appID = snapshot.appID;
    segment.startedAt = start;
    endAt(segment, t);
    segment.tzOffset = configuration_.calendar.secondsFromGMT(start);
    const auto& context = snapshot.context;
    segment.contextType = context ? context->type : ContextType::none;
    if (context) {
        segment.contextValue = context->value;
        segment.contextDomain = context->domain;
        segment.contextRoot = context->root;
        segment.windowTitle = context->windowTitle;
    }
    segment.createdAt = t;
    open_ = OpenSegment{std::move(segment), std::move(key), t, std::nullopt, monotonicAt(t)};
}

std::vector<ActivitySegment> SegmentBuilder::saveIfDue(Date t) {
    if (!open_) return {};
    bool due = open_->lastSavedAt
                   ? secondsBetween(*open_->lastSavedAt, t) >= configuration_.flushInterval
                   : open_->segment.duration() >= configuration_.minimumDuration;
    if (!due) return {};
    open_->lastSavedAt = t;
    return {open_->segment};
}

void SegmentBuilder::forgetNeighbours() {
    lastClosed_.reset();
    droppedSince_.reset();
}

}  // namespace kelto
