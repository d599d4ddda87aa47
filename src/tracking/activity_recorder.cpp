#include "tracking/activity_recorder.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/log.h"
#include "core/tracked_app.h"
#include "storage/rollups.h"

namespace kelto {
namespace {

// The app row is rewritten at most this often just to move `lastSeen` on.
constexpr double kLastSeenRefresh = 3600.0;
// How much unsaved activity is kept for a later save.
constexpr double kUnsavedBacklog = 86400.0;

// The backlog followed by the new segments; a new copy of a waiting segment takes its place.
std::vector<ActivitySegment> withBacklog(const std::vector<ActivitySegment>& backlog,
                                         const std::vector<ActivitySegment>& segments) {
    std::vector<ActivitySegment> batch = backlog;
    for (const auto& segment : segments) {
        auto same = std::find_if(batch.begin(), batch.end(),
                                 [&](const ActivitySegment& s) { return s.id == segment.id; });
        if (same != batch.end()) {
            *same = segment;
        } else {
            batch.push_back(segment);
        }
    }
    return batch;
}

}  // namespace

void ActivityRecorder::record(const std::vector<ActivitySegment>& segments,
                              const AppNames& appNames, Date now) {
    if (segments.empty()) return;
    saveWithBacklog(withBacklog(unsaved_, segments), segments, appNames, now);
}

void ActivityRecorder::retryUnsaved(const AppNames& appNames, Date now) {
    if (unsaved_.empty()) return;
    saveWithBacklog(unsaved_, {}, appNames, now);
}

void ActivityRecorder::saveWithBacklog(std::vector<ActivitySegment> batch,
                                       const std::vector<ActivitySegment>& segments,
                                       const AppNames& appNames, Date now) {
    try {
        database_.write([&](SyncWriter& writer) {
            if (lastLook_) lastLook_(batch);
            write(batch, appNames, now, writer, database_.deletedSegments());
        });
    } catch (...) {
        keepUnsaved(std::move(batch), segments, now);
        throw;
    }
    unsaved_.clear();
}

void ActivityRecorder::keepUnsaved(std::vector<ActivitySegment> batch,
                                   const std::vector<ActivitySegment>& segments, Date now) {
    // The segments of this call (the open one among them) always stay.
    std::set<std::string> current;
    for (const auto& s : segments) current.insert(s.id);
    std::size_t before = batch.size();
    std::erase_if(batch, [&](const ActivitySegment& s) {
        return !current.contains(s.id) && secondsBetween(s.endedAt, now) > kUnsavedBacklog;
    });
    if (batch.size() < before) {
        log("tracking")->error("Dropped {} unsaved activity segments that ended over a day ago",
                               before - batch.size());
    }
    unsaved_ = std::move(batch);
}

void ActivityRecorder::write(const std::vector<ActivitySegment>& segments, const AppNames& appNames,
                             Date now, const SyncWriter& writer, const DeletedSegments& deleted) {
    saveApps(segments, appNames, now, writer);
    for (const auto& segment : segments) saveSegment(segment, writer, deleted);
    // Skipped segments count too: their day may have lost time since the last rebuild.
    std::set<std::string> days;
    for (const auto& segment : segments) days.insert(segment.dayKey());
    Rollups::rebuild(days, writer.db);
}

void ActivityRecorder::saveApps(const std::vector<ActivitySegment>& segments,
                                const AppNames& appNames, Date now, const SyncWriter& writer) {
    std::map<std::string, Date> firstSeen;
    for (const auto& segment : segments) {
        auto [it, inserted] = firstSeen.try_emplace(segment.appID, segment.startedAt);
        if (!inserted) it->second = std::min(it->second, segment.startedAt);
    }
    for (const auto& [appID, earliest] : firstSeen) {
        auto named = appNames.find(appID);
        const std::string& name = named == appNames.end() ? appID : named->second;
        auto stored = db::fetchOne<TrackedApp>(writer.db, "SELECT * FROM app WHERE id = ?", appID);
        if (!stored) {
            writer.save(TrackedApp{.id = appID,
                                   .name = name,
                                   .category = std::nullopt,
                                   .firstSeen = earliest,
                                   .lastSeen = now,
                                   .deviceID = {},
                                   .createdAt = now,
                                   .updatedHLC = {},
                                   .deleted = false});
            continue;
        }
        if (stored->name == name && secondsBetween(stored->lastSeen, now) < kLastSeenRefresh &&
            !stored->deleted) {
            continue;
        }
        stored->name = name;
        stored->lastSeen = now;
        stored->deleted = false;
        writer.save(std::move(*stored));
    }
}

void ActivityRecorder::saveSegment(ActivitySegment segment, const SyncWriter& writer,
                                   const DeletedSegments& deleted) {
    auto stored = db::fetchOne<ActivitySegment>(
        writer.db, "SELECT * FROM activity_segment WHERE id = ?", segment.id);
    // Deleted by the user while it was still being recorded: it stays deleted, whether a
    // tombstone is left or the row is gone.
    if (stored ? stored->deleted : deleted.contains(segment.id)) return;
    if (stored) {
        segment.manualProjectID = stored->manualProjectID;
        segment.manualHLC = stored->manualHLC;
    }
    auto assignment = writer.rules->projectAssignment(segment);
    segment.projectID = std::move(assignment.projectID);
    segment.ruleID = std::move(assignment.ruleID);
    // However the batch came about, a stored segment never ends before it starts.
    segment.endedAt = std::max(segment.endedAt, segment.startedAt);
    writer.save(std::move(segment));
}

}  // namespace kelto
