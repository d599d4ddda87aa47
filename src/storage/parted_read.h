#pragma once

#include <exception>
#include <functional>
#include <future>
#include <optional>
#include <utility>
#include <vector>

#include "core/date.h"
#include "db/pool.h"
#include "storage/segment_overlap.h"

namespace kelto {

// The parts of a read of the interval: its elapsed span split by start time, at most four
// parts and none shorter than a week; one open part without a pool on disk.
std::vector<SegmentOverlap::Starts> readParts(db::Pool* pool, const DateInterval& interval, Date now);

// The segments of a long interval read in parts that start at successive times, the later
// parts on readers of the pool that are free when the read begins, each in a read of its own,
// beside what the caller reads meanwhile. finish() reads the first part, and every part no
// reader took, on the caller's connection and hands back every part's result in start order.
//
// The parts on other readers are no part of the caller's read: an observation sees only the
// caller's connection, which reads the segment table itself, so a commit meanwhile still
// fetches again.
template <class T>
class PartedRead {
public:
    using ReadPart = std::function<T(db::Connection&, const SegmentOverlap::Starts&)>;

    // No pool (or an in-memory one, or a short interval): one part, read in finish(). `read`
    // runs on several threads at once until finish() returns.
    PartedRead(db::Pool* pool, const DateInterval& interval, Date now, ReadPart read)
        : read_(std::move(read)), parts_(readParts(pool, interval, now)) {
        for (std::size_t i = 1; i < parts_.size(); ++i) {
            running_.push_back(std::async(std::launch::async, [this, pool, starts = parts_[i]] {
                return pool->tryRead([&](db::Connection& db) { return read_(db, starts); });
            }));
        }
    }
    // Waits for the parts still running.
    ~PartedRead() {
        for (auto& r : running_) {
            if (r.valid()) r.wait();
        }
    }
    PartedRead(const PartedRead&) = delete;
    PartedRead& operator=(const PartedRead&) = delete;

    // Call once; throws the first error of any part.
    std::vector<T> finish(db::Connection& db) {
        std::exception_ptr error;
        std::vector<T> out;
        out.reserve(parts_.size());
        try {
            out.push_back(read_(db, parts_.front()));
        } catch (...) {
            error = std::current_exception();
        }
        for (std::size_t i = 1; i < parts_.size(); ++i) {
            try {
                std::optional<T> part = running_[i - 1].get();
                if (error) continue;
                out.push_back(part ? std::move(*part) : read_(db, parts_[i]));
            } catch (...) {
                if (!error) error = std::current_exception();
            }
        }
        if (error) std::rethrow_exception(error);
        return out;
    }

private:
    ReadPart read_;
    std::vector<SegmentOverlap::Starts> parts_;
    // Parts 1... on other readers; none where no reader was free.
    std::vector<std::future<std::optional<T>>> running_;
};

}  // namespace kelto
