#pragma once

#include <cstdint>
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

namespace ErasureJobs {

// The record of the user's erasures and the one of retention: each runs one at a time.
std::string keyOf(ErasureJob::Kind kind);

std::vector<std::string> encode(const ErasureJob& job);
// None for texts that are no job (they are dropped).
std::optional<ErasureJob> decode(const std::vector<std::string>& texts);

// In the caller's write.
void store(const std::optional<ErasureJob>& job, const std::string& key, db::Connection& db);
std::optional<ErasureJob> load(const std::string& key, db::Connection& db);

}  // namespace ErasureJobs
}  // namespace kelto
