#pragma once

#include "core/date.h"
#include "db/pool.h"
#include "reporting/segment_table.h"
#include "storage/parted_read.h"

namespace kelto {

// The segment table of a long interval read in parts (see PartedRead) and joined in start
// order: the same rows, in the same order, as ReportQueries::statSegmentTable reads at once.
class PartedSegmentRead {
public:
    // No pool (or an in-memory one, or a short interval): one read in finish(). `now` only
    // places the parts' edges.
    PartedSegmentRead(db::Pool* pool, const DateInterval& interval, Date now);

    // Call once; throws the first error of any part.
    SegmentTable finish(db::Connection& db);

private:
    PartedRead<SegmentTable> parts_;
};

}  // namespace kelto
