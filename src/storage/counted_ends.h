#pragma once

#include <cstdint>
#include <optional>

#include <SQLiteCpp/Statement.h>

#include "db/query.h"

namespace kelto {

// The ends a reader of whole segments counts them to, as the day totals do
// (Rollups::countedEnd): the stored end of a segment that ends within the hour after its start,
// else the database's answer for its row, so that the common case costs one comparison and no
// read. A segment without a day ends at its start: it counts nothing. For one connection and one
// thread.
class CountedEnds {
public:
    explicit CountedEnds(db::Connection& db) : db_(db) {}

    double of(std::int64_t rowid, double startedAt, double endedAt);

private:
    db::Connection& db_;
    // Prepared at the first segment that needs it.
    std::optional<SQLite::Statement> lookup_;
};

}  // namespace kelto
