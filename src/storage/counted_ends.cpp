#include "storage/counted_ends.h"

#include "storage/rollups.h"

namespace kelto {

double CountedEnds::of(std::int64_t rowid, double startedAt, double endedAt) {
    if (Rollups::endsAsRecorded(startedAt, endedAt)) return endedAt;
    if (!lookup_) {
        lookup_.emplace(
            db_, "SELECT " + Rollups::countedEnd() + " FROM activity_segment s WHERE s.rowid = ?");
    }
    lookup_->reset();
    lookup_->bind(1, static_cast<std::int64_t>(rowid));
    if (!lookup_->executeStep() || lookup_->isColumnNull(0)) return startedAt;
    return lookup_->getColumn(0).getDouble();
}

}  // namespace kelto
