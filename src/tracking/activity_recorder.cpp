#include "tracking/activity_recorder.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

#include "core/error_text.h"
#include "core/log.h"
#include "core/tracked_app.h"
#include "db/query.h"
#include "storage/default_ignores.h"
#include "storage/rollups.h"

namespace kelto {
namespace {

// The app row is rewritten at most this often just to move `lastSeen` on.
constexpr double kLastSeenRefresh = 3600.0;
// How much unsaved activity is kept for a later save.
constexpr double kUnsavedBacklog = 86400.0;

}  // namespace

std::vector<ActivitySegment> withLaterCopies(std::vector<ActivitySegment> earlier,
                                             const std::vector<ActivitySegment>& later) {
    for (const auto& segment : later) {
        auto same = std::find_if(earlier.begin(), earlier.end(),
                                 [&](const ActivitySegment& s) { return s.id == segment.id; });
        if (same != earlier.end()) {
            *same = segment;
        } else {
            earlier.push_back(segment);
        }
    }
    return earlier;
}

void ActivityRecorder::record(const std::vector<ActivitySegment>& segments,
                              const AppNames& appNames, Date now) {
    if (segments.empty()) return;
    saveWithBacklog(withLaterCopies(unsaved_, segments), segments, appNames, now);
}

void ActivityRecorder::retryUnsaved(const AppNames& appNames, Date now) {
    if (unsaved_.empty()) return;
    saveWithBacklog(unsaved_, {}, appNames, now);
}

void ActivityRecorder::saveWithBacklog(std::vector<ActivitySegment> batch,
                                       const std::vector<ActivitySegment>& segments,
                                       const AppNames& appNames, Date now) {
    // The default ignore rules a start could not store (another program held the lock) go with
    // the next save; they were in force meanwhile.
    const bool defaults = database_.defaultIgnoresDeferred();
    KeptErasureIntake::Stored kept;
    try {
        database_.write([&](SyncWriter& writer) {
            // An erasure asked since the last save, or kept from an earlier run, takes what was
            // stored before this one.
            kept = database_.keptErasures().beforeSegmentsStored(writer.db);
            if (lastLook_) lastLook_(batch);
            write(batch, appNames, now, writer, database_.deletedSegments());
            if (defaults) DefaultIgnores::add(writer);
        });
    } catch (...) {
        keepUnsaved(std::move(batch), segments, now);
        throw;
    }
    unsaved_.clear();
    database_.keptErasures().withdraw(kept);
    if (defaults) {
        database_.defaultIgnoresStored();
        try {
            database_.reloadGates();
        } catch (...) {
            log("tracking")->error("Could not reload the ignore rules: {}", currentErrorText());
        }
    }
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
    // A segment without length holds no time: no row is made for it, and one saved before
    // (cut back to its start: the user was away all along) goes.
    std::vector<ActivitySegment> timed;
    std::copy_if(segments.begin(), segments.end(), std::back_inserter(timed),
                 [](const ActivitySegment& s) { return s.endedAt > s.startedAt; });
    saveApps(timed, appNames, now, writer);
    for (const auto& segment : segments) {
        if (segment.endedAt > segment.startedAt) {
            saveSegment(segment, writer, deleted);
        } else {
            removeSegment(segment, writer);
        }
    }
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
        // A stored row is read and written only in the columns the refresh uses, so that a
        // column it leaves alone can hold anything (another version's value, a damaged one)
        // without failing the save. An unreadable last_seen counts as stale and is replaced.
        auto stale = db::fetchOne<std::int64_t>(
            writer.db,
            "SELECT COALESCE(name IS NOT ?1 OR deleted IS NOT 0 OR "
            "typeof(last_seen) NOT IN ('integer', 'real') OR ?2 - last_seen >= ?3, 1) "
            "FROM app WHERE id = ?4",
            name, now, kLastSeenRefresh, appID);
        if (!stale) {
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
        if (*stale == 0) continue;
        const std::string hlc = writer.clock.now().description();
        db::execute(writer.db,
                    "UPDATE app SET name = ?, last_seen = ?, deleted = 0, "
                    "device_id = CASE WHEN device_id = '' THEN ? ELSE device_id END, "
                    "updated_hlc = ? WHERE id = ?",
                    name, now, writer.deviceID, hlc, appID);
        db::insert(writer.db, ChangeLogEntry{.seq = std::nullopt,
                                             .tableName = std::string(TrackedApp::syncTableName),
                                             .recordID = appID,
                                             .hlc = hlc,
                                             .op = ChangeLogEntry::Operation::upsert,
                                             .pushed = false});
    }
}

namespace {

// What a save keeps of a stored segment, and the project the last save gave it; the rest of the
// row is replaced.
struct StoredSegmentState {
    bool deleted = false;
    std::optional<std::string> manualProjectID;
    std::optional<std::string> manualHLC;
    std::optional<std::string> projectID;
    std::optional<std::string> ruleID;

    static constexpr auto fields() {
        using S = StoredSegmentState;
        return std::tuple{coding::field("deleted", &S::deleted),
                          coding::field("manualProjectId", &S::manualProjectID),
                          coding::field("manualHlc", &S::manualHLC),
                          coding::field("projectId", &S::projectID),
                          coding::field("ruleId", &S::ruleID)};
    }
};

// A manual choice of a project deleted since (a segment kept over a quit) is no choice: the
// rules decide, as for any other segment.
void forgetGoneProjectChoice(ActivitySegment& segment, const RuleSet& rules) {
    if (!segment.manualProjectID || rules.projectIDs().contains(*segment.manualProjectID)) return;
    segment.manualProjectID.reset();
    segment.manualHLC.reset();
}

}  // namespace

void ActivityRecorder::removeSegment(ActivitySegment segment, const SyncWriter& writer) {
    if (!db::fetchOne<std::int64_t>(
            writer.db, "SELECT 1 FROM activity_segment WHERE id = ? AND deleted = 0", segment.id)) {
        return;
    }
    writer.deleteRecord(std::move(segment));
}

void ActivityRecorder::saveSegment(ActivitySegment segment, const SyncWriter& writer,
                                   const DeletedSegments& deleted) {
    forgetGoneProjectChoice(segment, *writer.rules);
    auto stored = db::fetchOne<StoredSegmentState>(
        writer.db,
        "SELECT deleted, manual_project_id, manual_hlc, project_id, rule_id FROM activity_segment "
        "WHERE id = ?",
        segment.id);
    // Deleted by the user while it was still being recorded: it stays deleted, whether a
    // tombstone is left or the row is gone.
    if (stored ? stored->deleted : deleted.contains(segment.id)) return;
    if (stored) {
        segment.manualProjectID = stored->manualProjectID;
        segment.manualHLC = stored->manualHLC;
        segment.projectID = stored->projectID;
        segment.ruleID = stored->ruleID;
        forgetGoneProjectChoice(segment, *writer.rules);
    }
    // Where the rules cannot decide the segment (a pattern ran out of time on its title), it
    // keeps what its last save gave it, and a new one counts for no project: never for a rule
    // after the undecided one, which might not have won.
    auto assignment = writer.rules->projectAssignment(segment);
    segment.projectID = std::move(assignment.projectID);
    segment.ruleID = std::move(assignment.ruleID);
    writer.save(std::move(segment));
}

}  // namespace kelto
