#include "reporting/segment_table.h"

namespace kelto {

SegmentTable::SegmentTable(const std::vector<StatSegment>& segments) {
    rows_.reserve(segments.size());
    for (const auto& s : segments) {
        rows_.push_back(Row{ids_.key(s.appID), s.projectID ? ids_.key(*s.projectID) : kNone,
                            s.startedAt, s.endedAt});
    }
}

void SegmentTable::append(const SegmentTable& other) {
    std::vector<Key> keys(other.ids_.size(), kNone);
    for (std::size_t k = 1; k < keys.size(); ++k) {
        keys[k] = ids_.key(*other.ids_.id(static_cast<Key>(k)));
    }
    rows_.reserve(rows_.size() + other.rows_.size());
    for (const Row& r : other.rows_) {
        rows_.push_back(Row{keys[r.app], keys[r.project], r.startedAt, r.endedAt});
    }
}

std::vector<StatSegment> SegmentTable::segments() const {
    std::vector<StatSegment> out;
    out.reserve(rows_.size());
    for (const Row& r : rows_) {
        out.push_back(
            StatSegment{ids_.id(r.app).value_or(""), ids_.id(r.project), r.startedAt, r.endedAt});
    }
    return out;
}

}  // namespace kelto
