#pragma once

#include <deque>
#include <optional>
#include <string>

#include <SQLiteCpp/Statement.h>

#include "db/query.h"
#include "storage/rollups.h"

namespace kelto {

// The ends a reader of whole segments counts them to, as the day totals do
// (Rollups::countedEnd): the stored end of a segment that ends within the hour after its start,
// else the database's answer, so that the common case costs one comparison and no read. A
// segment without a day ends at its start: it counts nothing. For one connection and one thread.
class CountedEnds {
public:
    // `segment`: a condition on activity_segment "s" with an ORDER BY, which names a long
    // segment by the values of()'s `arguments` gives. Where it names several, they are handed
    // out in its order, one per call with the same values, as the reader meets them in the same
    // order one after another.
    CountedEnds(db::Connection& db, std::string segment);

    // `arguments()` is called only for a long segment.
    template <class Arguments>
    double of(double startedAt, double endedAt, Arguments&& arguments) {
        if (Rollups::endsAsRecorded(startedAt, endedAt)) return endedAt;
        return lookUp(arguments(), startedAt);
    }

private:
    double lookUp(const db::Arguments& arguments, double startedAt);

    db::Connection& db_;
    std::string sql_;
    // Prepared at the first segment that needs it.
    std::optional<SQLite::Statement> lookup_;
    // The values last asked, and the ends of their segments not handed out yet.
    db::Arguments asked_;
    std::deque<std::optional<double>> left_;
};

}  // namespace kelto
