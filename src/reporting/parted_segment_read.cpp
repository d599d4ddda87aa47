/*
 * Reads the segments that overlap an interval in parts, each part a SegmentTable built by
 * readPart, and merges the parts in their order when finished. readPart selects each overlapping
 * segment, replaces its stored end with the counted end from CountedEnds, clips it to the interval
 * and interns its app and project ids.
 */
#include "reporting/parted_segment_read.h"

#include <string>

#include "db/row.h"
#include "storage/counted_ends.h"

namespace kelto {
namespace {

SegmentTable readPart(db::Connection& db, const DateInterval& interval,
                      const SegmentOverlap::Starts& starts) {
    auto st = db::prepare(db,
                          "SELECT s.app_id, s.project_id, s.started_at, s.ended_at\n"
                          "FROM activity_segment s\n"
                          "WHERE " +
                              std::string(SegmentOverlap::condition) +
                              "\n"
                              "ORDER BY s.started_at",
                          SegmentOverlap::arguments(interval, starts));
    SegmentTable table;
    // The interval index holds neither the offset a long segment's end needs nor, at no cost,
    // its row: it is found by its start and end, in the order of the index.
    CountedEnds ends(db,
                     "s.started_at = ? AND s.ended_at = ? AND s.deleted = 0\n"
                     "ORDER BY s.app_id, s.project_id, s.rowid");
    while (st.executeStep()) {
        const db::Row row(st);
        const double start = row.real(2);
        const double stored = row.real(3);
        // The end used is the counted end CountedEnds gives for this segment; the lambda supplies
        // the start and stored end as the lookup's bind values when it is called.
        const double end = ends.of(start, stored, [&] { return db::Arguments{start, stored}; });
        // Only the part of each segment inside the interval is kept.
        const auto clipped = SegmentOverlap::clipped(start, end, interval);
        // Raw stored bytes are interned through keyOfStored, so invalid UTF-8 is repaired and a
        // NULL column becomes kNone.
        table.add(SegmentTable::Row{table.ids().keyOfStored(row.storedBytes(0)),
                                    table.ids().keyOfStored(row.storedBytes(1)), clipped.start,
                                    clipped.end});
    }
    return table;
}

}  // namespace

PartedSegmentRead::PartedSegmentRead(db::Pool* pool, const DateInterval& interval, Date now)
    : parts_(pool, interval, now, [interval](db::Connection& db, const SegmentOverlap::Starts& starts) {
          return readPart(db, interval, starts);
      }) {}

SegmentTable PartedSegmentRead::finish(db::Connection& db) {
    std::vector<SegmentTable> parts = parts_.finish(db);
    // Relies on parts_.finish returning at least one table; the later parts are appended in the
    // order they came back.
    SegmentTable table = std::move(parts.front());
    for (std::size_t i = 1; i < parts.size(); ++i) table.append(std::move(parts[i]));
    return table;
}

}  // namespace kelto
