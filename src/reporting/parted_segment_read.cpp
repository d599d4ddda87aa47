#include "reporting/parted_segment_read.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "db/row.h"
#include "storage/segment_limits.h"
#include "storage/segment_overlap.h"

namespace kelto {
namespace {

// A week of rows reads in a few milliseconds: shorter spans are not worth a thread.
constexpr double kShortestPartSeconds = 7 * 86400.0;
constexpr int kMostParts = 4;

}  // namespace

PartedSegmentRead::PartedSegmentRead(db::Pool* pool, const DateInterval& interval, Date now)
    : interval_(interval), now_(now) {
    // Split the part of the interval that has begun; rows after `now` all fall in the last part.
    const double start = secondsSince1970(interval.start);
    const double end =
        std::min(secondsSince1970(interval.end), std::max(start, secondsSince1970(now)));
    const double span = end - start;
    int count = 1;
    if (pool && !pool->isInMemory() && std::isfinite(span)) {
        count = std::clamp(static_cast<int>(span / kShortestPartSeconds), 1, kMostParts);
    }
    std::optional<double> from;
    for (int i = 1; i < count; ++i) {
        const double until = std::floor(start + span * i / count);
        parts_.push_back(Part{from, until});
        from = until;
    }
    parts_.push_back(Part{from, std::nullopt});

    for (std::size_t i = 1; i < parts_.size(); ++i) {
        running_.push_back(std::async(std::launch::async, [this, pool, part = parts_[i]] {
            return pool->tryRead([&](db::Connection& db) { return read(db, part); });
        }));
    }
}

PartedSegmentRead::~PartedSegmentRead() {
    for (auto& r : running_) {
        if (r.valid()) r.wait();
    }
}

SegmentTable PartedSegmentRead::finish(db::Connection& db) {
    std::exception_ptr error;
    std::vector<SegmentTable> parts(parts_.size());
    try {
        parts.front() = read(db, parts_.front());
    } catch (...) {
        error = std::current_exception();
    }
    for (std::size_t i = 1; i < parts.size(); ++i) {
        try {
            std::optional<SegmentTable> part = running_[i - 1].get();
            if (error) continue;
            parts[i] = part ? std::move(*part) : read(db, parts_[i]);
        } catch (...) {
            if (!error) error = std::current_exception();
        }
    }
    if (error) std::rethrow_exception(error);
    SegmentTable table = std::move(parts.front());
    for (std::size_t i = 1; i < parts.size(); ++i) table.append(std::move(parts[i]));
    return table;
}

SegmentTable PartedSegmentRead::read(db::Connection& db, const Part& part) const {
    // The overlap condition with the part's bounds of started_at in place of its own: ":end"
    // bounds starts from above, ":earliest" from below (exclusive, so the largest double below
    // `from` lets a row starting exactly at `from` in).
    auto arguments = SegmentOverlap::arguments(interval_);
    for (auto& [name, value] : arguments) {
        if (name == ":end" && part.until) value = *part.until;
        if (name == ":earliest" && part.from) {
            value = std::nextafter(*part.from, -std::numeric_limits<double>::infinity());
        }
    }
    auto st = db::prepare(db,
                          "SELECT s.app_id, s.project_id, s.started_at, s.ended_at\n"
                          "FROM activity_segment s\n"
                          "WHERE " +
                              std::string(SegmentOverlap::condition) +
                              "\n"
                              "ORDER BY s.started_at",
                          arguments);
    SegmentTable table;
    while (st.executeStep()) {
        const db::Row row(st);
        const auto clipped = SegmentOverlap::clipped(row.real(2), row.real(3), interval_, now_);
        table.add(SegmentTable::Row{table.ids().keyOfStored(row.storedBytes(0)),
                                    table.ids().keyOfStored(row.storedBytes(1)), clipped.start,
                                    clipped.end});
    }
    return table;
}

}  // namespace kelto
