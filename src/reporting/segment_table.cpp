/*
 * Holds segment rows in fixed-size blocks, naming app and project by keys of the table's own
 * InternedIds. add fills the last block and starts a new, pre-reserved one when it is full. append
 * re-keys another table's rows into this table's ids and moves its blocks across whole. segments
 * turns the keys back into ids.
 */
#include "reporting/segment_table.h"

namespace kelto {

SegmentTable::SegmentTable(const std::vector<StatSegment>& segments) {
    for (const auto& s : segments) {
        add(Row{ids_.key(s.appID), s.projectID ? ids_.key(*s.projectID) : kNone, s.startedAt,
                s.endedAt});
    }
}

void SegmentTable::add(const Row& row) {
    if (blocks_.empty() || blocks_.back().size() == kBlockRows) {
        // Reserving the full block means push_back never reallocates it, so rows are written only
        // once.
        blocks_.emplace_back().reserve(kBlockRows);
    }
    blocks_.back().push_back(row);
    ++size_;
}

void SegmentTable::append(SegmentTable&& other) {
    // A map from the other table's keys to this one's. Entry 0 stays kNone, and every other key is
    // interned here by its id.
    std::vector<Key> keys(other.ids_.size(), kNone);
    for (std::size_t k = 1; k < keys.size(); ++k) {
        keys[k] = ids_.key(*other.ids_.id(static_cast<Key>(k)));
    }
    for (auto& block : other.blocks_) {
        for (Row& r : block) {
            r.app = keys[r.app];
            r.project = keys[r.project];
        }
        size_ += block.size();
        // Whole blocks move, so the other table's last, possibly short block sits mid-table.
        blocks_.push_back(std::move(block));
    }
    // The other table is left empty of rows but keeps its ids.
    other.blocks_.clear();
    other.size_ = 0;
}

std::vector<StatSegment> SegmentTable::segments() const {
    std::vector<StatSegment> out;
    out.reserve(size_);
    for (const Row& r : rows()) {
        out.push_back(
            StatSegment{ids_.id(r.app).value_or(""), ids_.id(r.project), r.startedAt, r.endedAt});
    }
    return out;
}

}  // namespace kelto
