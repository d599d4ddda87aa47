#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "core/activity_segment.h"
#include "storage/app_database.h"

namespace kelto {

// Stores what the segment builder hands over: registers or refreshes the apps, upserts the
// segments with their projects and rebuilds the rollups of their days, all in one write.
// Saving the same segment again (it grows while open) keeps a deletion or a manual project made
// on the stored row in between.
class ActivityRecorder {
public:
    // Display names by app id.
    using AppNames = std::unordered_map<std::string, std::string>;

    explicit ActivityRecorder(AppDatabase& database) : database_(database) {}

    // One write transaction; nothing at all for an empty list. Any database error rolls back
    // the whole batch and is thrown.
    void record(const std::vector<ActivitySegment>& segments, const AppNames& appNames,
                Date now) const;

private:
    static void write(const std::vector<ActivitySegment>& segments, const AppNames& appNames,
                      Date now, const SyncWriter& writer, const DeletedSegments& deleted);
    static void saveApps(const std::vector<ActivitySegment>& segments, const AppNames& appNames,
                         Date now, const SyncWriter& writer);
    static void saveSegment(ActivitySegment segment, const SyncWriter& writer,
                            const DeletedSegments& deleted);

    AppDatabase& database_;
};

}  // namespace kelto
