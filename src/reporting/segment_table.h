#pragma once

#include <cstddef>
#include <iterator>
#include <vector>

#include "core/date.h"
#include "reporting/interned_ids.h"
#include "reporting/stat_segment.h"

namespace kelto {

// The segments of a report period as the statistics read them: rows that name their app and
// project by interned key, so a year of rows costs no allocation per row.
//
// Rows are kept in blocks of a fixed size: a growing table never copies its rows, and tables
// read in parts join without copying. Fresh memory is what a year's rows cost most (every new
// page is a fault), so rows are written once.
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

    // The rows in table order.
    class Rows {
    public:
        class Iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = Row;
            using difference_type = std::ptrdiff_t;
            using pointer = const Row*;
            using reference = const Row&;

            Iterator() = default;
            Iterator(const std::vector<std::vector<Row>>* blocks, std::size_t block)
                : blocks_(blocks), block_(block) {}
            const Row& operator*() const { return (*blocks_)[block_][index_]; }
            const Row* operator->() const { return &**this; }
            Iterator& operator++() {
                if (++index_ == (*blocks_)[block_].size()) {
                    ++block_;
                    index_ = 0;
                }
                return *this;
            }
            Iterator operator++(int) {
                Iterator before = *this;
                ++*this;
                return before;
            }
            bool operator==(const Iterator&) const = default;

        private:
            const std::vector<std::vector<Row>>* blocks_ = nullptr;
            std::size_t block_ = 0;
            std::size_t index_ = 0;
        };

        explicit Rows(const SegmentTable& table) : table_(table) {}
        Iterator begin() const { return {&table_.blocks_, 0}; }
        Iterator end() const { return {&table_.blocks_, table_.blocks_.size()}; }
        std::size_t size() const { return table_.size_; }
        bool empty() const { return table_.size_ == 0; }

    private:
        const SegmentTable& table_;
    };

    SegmentTable() = default;
    explicit SegmentTable(const std::vector<StatSegment>& segments);

    InternedIds& ids() { return ids_; }
    const InternedIds& ids() const { return ids_; }

    void add(const Row& row);
    // Takes the rows of another table after these, its keys turned into this table's.
    void append(SegmentTable&& other);
    Rows rows() const { return Rows(*this); }

    std::vector<StatSegment> segments() const;

private:
    // 192 KiB a block.
    static constexpr std::size_t kBlockRows = 8192;

    InternedIds ids_;
    // None is empty; a table joined from parts has short blocks where the parts ended.
    std::vector<std::vector<Row>> blocks_;
    std::size_t size_ = 0;
};

}  // namespace kelto
