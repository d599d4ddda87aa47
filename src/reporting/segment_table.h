#pragma once

#include <vector>

#include "core/date.h"
#include "reporting/interned_ids.h"
#include "reporting/stat_segment.h"

namespace kelto {

// The segments of a report period as the statistics read them: rows that name their app and
// project by interned key, so a year of rows costs no allocation per row.
class SegmentTable {
public:
    using Key = InternedIds::Key;
    static constexpr Key kNone = InternedIds::kNone;

    struct Row {
        Key app = kNone;
        Key project = kNone;
        Date startedAt;
        Date endedAt;

        double duration() const { return secondsBetween(startedAt, endedAt); }
    };

    SegmentTable() = default;
    explicit SegmentTable(const std::vector<StatSegment>& segments);

    InternedIds& ids() { return ids_; }
    const InternedIds& ids() const { return ids_; }

    void reserve(std::size_t rows) { rows_.reserve(rows); }
    void add(const Row& row) { rows_.push_back(row); }
    // Adds the rows of another table after these, its keys turned into this table's.
    void append(const SegmentTable& other);
    const std::vector<Row>& rows() const { return rows_; }

    std::vector<StatSegment> segments() const;

private:
    InternedIds ids_;
    std::vector<Row> rows_;
};

}  // namespace kelto
