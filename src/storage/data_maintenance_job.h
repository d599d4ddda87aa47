#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/day_key.h"
#include "db/query.h"

namespace kelto {

// An erasure under way and where it stands. Stored with every step it takes, in that step's
// write, so one cut short by quitting or a crash goes on at the next start from where it ended.
struct ErasureJob {
    enum class Kind { range, all, retention };

    Kind kind = Kind::range;
    // The segments whose start lies in [from, to) go; `all` also takes those whose start is no
    // number.
    double from = 0;
    double to = 0;
    // Every segment of the scope that started before it is gone.
    double position = 0;
    // The largest rowid of the segments when the user asked: rows above it were recorded since
    // and stay, whatever their times. With it, `all` takes every row up to it in rowid order,
    // its times aside. Jobs stored without it end their scope at `to` alone.
    std::optional<std::int64_t> lastRow{};
    // With `lastRow`, for `all`: every row below it is gone.
    std::int64_t nextRow = std::numeric_limits<std::int64_t>::min();
    // Live segments removed so far.
    std::int64_t removed = 0;
    // Whose totals go with it, also where no segment of theirs is left; hidden from the first
    // step, rebuilt from what is left at the last.
    std::optional<DayRange> days{};
    // Keeps the totals of the days whose segments it removed equal to what is left; rebuilt at
    // the last step, each once.
    bool rebuild = false;
    std::set<std::string> touched{};

    bool operator==(const ErasureJob&) const = default;
};

// SQLite gives a new row the rowid after the highest one: once a step has removed the rows at
// the top, rows recorded since would get rowids of the job's scope. Its last row comes down to
// the highest one left (none: no row is left), which was stored when it was asked.
void lowerLastRow(ErasureJob& job, std::optional<std::int64_t> highest);
// The highest rowid of the segments; none when there is no segment.
std::optional<std::int64_t> highestRow(db::Connection& db);

namespace ErasureJobs {

// The record of the user's erasures and the one of retention: each runs one at a time.
std::string keyOf(ErasureJob::Kind kind);

std::vector<std::string> encode(const ErasureJob& job);
// None for texts that are no job, or no job an erasure can be: bounds that are no time of a
// calendar, a range wider than all time, totals of days beyond its interval.
std::optional<ErasureJob> decode(const std::vector<std::string>& texts);

// In the caller's write.
void store(const std::optional<ErasureJob>& job, const std::string& key, db::Connection& db);
// The job stored under the key; one that cannot be read is dropped with a log line.
std::optional<ErasureJob> load(const std::string& key, db::Connection& db);

// The user's erasures wait in the order they were confirmed: the one under way under
// keyOf(range), the others behind it. In the caller's write: a job confirmed is kept at once.
void enqueue(const ErasureJob& job, db::Connection& db);
// The same for many, in the order given, in one pass.
void enqueue(const std::vector<ErasureJob>& jobs, db::Connection& db);
// The user's erasure under way, else the next one waiting, which is then under way.
std::optional<ErasureJob> next(db::Connection& db);
// lowerLastRow() for every stored job of the user, in the caller's write.
void lowerLastRows(std::optional<std::int64_t> highest, db::Connection& db);
// How many user erasures are stored, the one under way included.
std::size_t stored(db::Connection& db);

}  // namespace ErasureJobs
}  // namespace kelto
