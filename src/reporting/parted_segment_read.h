#pragma once

#include <future>
#include <optional>
#include <vector>

#include "core/date.h"
#include "db/pool.h"
#include "reporting/segment_table.h"

namespace kelto {

// The segment table of a long interval read in parts that start at successive times, the
// later parts on readers of the pool that are free when the read begins, each in a read of its
// own, beside what the caller reads meanwhile. finish() reads the first part, and every part no
// reader took, on the caller's connection and joins them in start order: the same rows, in the
// same order, as ReportQueries::statSegmentTable reads at once.
//
// The parts on other readers are no part of the caller's read: an observation sees only the
// caller's connection, which reads the segment table itself, so a commit meanwhile still
// fetches again.
class PartedSegmentRead {
public:
    // No pool (or an in-memory one, or a short interval): one read in finish().
    PartedSegmentRead(db::Pool* pool, const DateInterval& interval, Date now);
    // Waits for the parts still running.
    ~PartedSegmentRead();
    PartedSegmentRead(const PartedSegmentRead&) = delete;
    PartedSegmentRead& operator=(const PartedSegmentRead&) = delete;

    // Call once; throws the first error of any part.
    SegmentTable finish(db::Connection& db);

private:
    // Rows that start in [from, until); none: open on that side.
    struct Part {
        std::optional<double> from;
        std::optional<double> until;
    };
    SegmentTable read(db::Connection& db, const Part& part) const;

    DateInterval interval_;
    Date now_;
    std::vector<Part> parts_;
    // Parts 1... on other readers; none where no reader was free.
    std::vector<std::future<std::optional<SegmentTable>>> running_;
};

}  // namespace kelto
