#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/date.h"
#include "storage/segment_limits.h"

namespace kelto {

// Recent segments that were removed during this run. The tracking engine may still hold one of
// them open and save it again; once its row is gone, only this memory tells the recorder not to
// insert it anew. Thread-safe.
//
//     // in the recorder's write, for a segment that has no stored row:
//     if (database.deletedSegments().contains(segment.id)) continue;  // never write it again
class DeletedSegments {
public:
    // A segment that started earlier than this before now cannot be open any more.
    static constexpr double kLongestSegment = kLongestSegmentSeconds;

    struct Entry {
        std::string id;
        Date startedAt;
    };

    // Remembers the segments that may still be open at `now`, and forgets those that no longer
    // can be.
    void add(const std::vector<Entry>& segments, Date now);
    bool contains(std::string_view id) const;
    std::size_t size() const;

    // An erasure asked in this run: what the program still holds unsaved that started in the
    // interval (all time when absent) before the moment asked goes with it.
    struct Erasure {
        std::optional<DateInterval> interval;
        Date askedAt;
        // Its rows are gone; the tracking engine is told to forget the rest of its time.
        bool finished = false;
        // Whether it takes a segment that has no stored row, started at `startedAt`.
        bool takes(Date startedAt) const {
            return startedAt < askedAt &&
                   (!interval || (startedAt >= interval->start && startedAt < interval->end));
        }
    };
    // Returns its number, for finished().
    std::size_t erasing(const std::optional<DateInterval>& interval, Date askedAt);
    void finished(std::size_t erasure);
    // Those asked in this run, in order.
    std::vector<Erasure> erasures() const;

private:
    mutable std::mutex mutex_;
    std::vector<Erasure> erasures_;
    std::map<std::string, Date, std::less<>> startedAt_;
};

}  // namespace kelto
