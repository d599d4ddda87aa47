#pragma once

#include <cstdint>
#include <functional>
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

    // The segments handed to the recorder are numbered as they come, so that an erasure knows
    // what the program held when it was asked, wherever the clock stood. Returns the number of
    // this hand-over.
    std::uint64_t handOver();

    // What the program held unsaved when an erasure was asked: the segments handed to the
    // recorder before (numbered below `handedOver`), and the one the tracking engine held open.
    struct Held {
        std::uint64_t handedOver = 0;
        std::optional<std::string> open;
    };
    // What is held now, with the segment open in the tracking engine.
    Held held(std::optional<std::string> open) const;

    // An erasure asked in this run: what the program held unsaved then goes with it where it
    // started in the interval (all time when absent); what was recorded since stays, whatever
    // its clock times.
    struct Erasure {
        std::optional<DateInterval> interval;
        Held held;
        // Its rows are gone; the tracking engine is told to forget the rest of its time.
        bool finished = false;
        // The highest rowid of the segments stored when it was asked, taken by the first write
        // after the ask (none yet; the lowest int64 where nothing was stored).
        std::optional<std::int64_t> lastRow{};
        // Kept in the database, for the next start should this run end first: a try that
        // meets another program's lock after that goes on with it rather than asking again.
        bool stored = false;
        // Its id in the file of kept erasures, once it was kept there (another program's lock
        // refused it).
        std::optional<std::string> kept{};
        // Whether it takes an unsaved segment that started at `startedAt` and was first handed
        // over as `handedOver` (none: not yet).
        bool takes(std::string_view id, Date startedAt,
                   std::optional<std::uint64_t> handedOver) const {
            const bool heldThen = (handedOver && *handedOver < held.handedOver) || id == held.open;
            return heldThen &&
                   (!interval || (startedAt >= interval->start && startedAt < interval->end));
        }
    };
    // Returns its number, for lastRow() and finished(). From now on the recorder saves nothing
    // it takes.
    std::size_t erasing(const std::optional<DateInterval>& interval, Held held);
    void finished(std::size_t erasure);
    void stored(std::size_t erasure);
    bool isStored(std::size_t erasure) const;
    // The id it is kept under beside the database: `id` the first time, the same after.
    std::string keptAs(std::size_t erasure, std::string id);
    // The one kept under `id`, once it is stored.
    void storedKept(const std::string& id);
    // Its bound, if a write has taken it since the ask (unlike lastRow(), takes none).
    std::optional<std::int64_t> takenLastRow(std::size_t erasure) const;

    // The rows an erasure takes are those stored before the first write after its ask: each
    // write that stores segments calls takeLastRows() before it stores any, and the erasure's
    // own first write lastRow(). `highest` reads the highest rowid in the caller's write, and
    // is read only when an erasure still lacks its bound.
    void takeLastRows(const std::function<std::optional<std::int64_t>()>& highest);
    // The bound of the erasure: the one taken since its ask, else `highest` (read now).
    std::int64_t lastRow(std::size_t erasure, std::optional<std::int64_t> highest);
    // A step that removed the rows at the top lowers the bounds above the highest row left, in
    // its write: SQLite gives the rowids after it to the rows stored next.
    void lowerLastRows(std::optional<std::int64_t> highest);
    // Those asked in this run, in order.
    std::vector<Erasure> erasures() const;

private:
    mutable std::mutex mutex_;
    std::vector<Erasure> erasures_;
    std::map<std::string, Date, std::less<>> startedAt_;
    std::uint64_t handedOver_ = 0;
};

}  // namespace kelto
