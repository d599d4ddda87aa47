/*
 * Serves the database's ends of long segments. A call with new arguments, or with the queue used
 * up, runs the lookup and queues every row's end; each call then hands out the next one. A NULL
 * end, or no row at all, yields the segment's start.
 */
#include "storage/counted_ends.h"

namespace kelto {

CountedEnds::CountedEnds(db::Connection& db, std::string segment)
    : db_(db),
      sql_("SELECT " + Rollups::countedEnd() + " FROM activity_segment s WHERE " +
           std::move(segment)) {}

double CountedEnds::lookUp(const db::Arguments& arguments, double startedAt) {
    if (left_.empty() || arguments != asked_) {
        if (!lookup_) lookup_.emplace(db_, sql_);
        lookup_->reset();
        int index = 0;
        for (const auto& value : arguments) db::bindValue(*lookup_, ++index, value);
        left_.clear();
        while (lookup_->executeStep()) {
            left_.push_back(lookup_->isColumnNull(0)
                                ? std::nullopt
                                : std::optional(lookup_->getColumn(0).getDouble()));
        }
        asked_ = arguments;
    }
    if (left_.empty()) return startedAt;
    const auto end = left_.front();
    left_.pop_front();
    return end.value_or(startedAt);
}

}  // namespace kelto
