#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/activity_segment.h"
#include "storage/app_database.h"

namespace kelto {

// Stores what the segment builder hands over: registers or refreshes the apps, upserts the
// segments with their projects and rebuilds the rollups of their days, all in one write.
// Saving the same segment again (it grows while open) keeps a deletion or a manual project made
// on the stored row in between; a copy cut back to no length at all leaves a tombstone.
//
// Segments whose save failed (a full disk, say) are kept, in order, and saved with the next
// batch. The backlog is bounded to a day: segments that ended more than a day before a failed
// save are dropped, oldest first, with an error log line; those of the batch at hand never are.
class ActivityRecorder {
public:
    // Display names by app id.
    using AppNames = std::unordered_map<std::string, std::string>;

    // Trims a batch inside its write transaction, just before it is stored.
    using LastLook = std::function<void(std::vector<ActivitySegment>&)>;

    explicit ActivityRecorder(AppDatabase& database, LastLook lastLook = {})
        : database_(database), lastLook_(std::move(lastLook)) {}

    // One write transaction for the unsaved backlog and the list (a later copy of a segment
    // replaces the earlier one in place); nothing at all for an empty list. Any database error
    // rolls back the whole write, keeps it all for the next call, and is thrown.
    void record(const std::vector<ActivitySegment>& segments, const AppNames& appNames, Date now);

    // Saves the backlog alone (after a failure, when no new segments came); the same rules.
    void retryUnsaved(const AppNames& appNames, Date now);
    // Forgets the waiting segments `drop` picks.
    void discardUnsaved(const std::function<bool(const ActivitySegment&)>& drop) {
        std::erase_if(unsaved_, drop);
    }

    // Segments waiting for a successful save, oldest first.
    const std::vector<ActivitySegment>& unsaved() const { return unsaved_; }

private:
    static void write(const std::vector<ActivitySegment>& segments, const AppNames& appNames,
                      Date now, const SyncWriter& writer, const DeletedSegments& deleted);
    static void saveApps(const std::vector<ActivitySegment>& segments, const AppNames& appNames,
                         Date now, const SyncWriter& writer);
    static void saveSegment(ActivitySegment segment, const SyncWriter& writer,
                            const DeletedSegments& deleted);
    // Leaves a tombstone for a live stored row of the segment.
    static void removeSegment(ActivitySegment segment, const SyncWriter& writer);

    // Saves `batch` (the backlog with `segments`); keeps it when that fails.
    void saveWithBacklog(std::vector<ActivitySegment> batch,
                         const std::vector<ActivitySegment>& segments, const AppNames& appNames,
                         Date now);
    void keepUnsaved(std::vector<ActivitySegment> batch,
                     const std::vector<ActivitySegment>& segments, Date now);

    AppDatabase& database_;
    const LastLook lastLook_;
    std::vector<ActivitySegment> unsaved_;
};

// `earlier` followed by `later`, where a later copy of a segment (same id) takes the place of
// the earlier one.
std::vector<ActivitySegment> withLaterCopies(std::vector<ActivitySegment> earlier,
                                             const std::vector<ActivitySegment>& later);

}  // namespace kelto
