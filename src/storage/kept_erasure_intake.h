#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "db/query.h"
#include "storage/data_maintenance_job.h"
#include "storage/deleted_segments.h"

namespace kelto {

// Brings the erasures kept beside the database (KeptErasures) into it. Every write that stores
// segments calls beforeSegmentsStored() before it stores any: the kept erasures are stored
// first, bounded by the rows stored then, so whatever rowids the database hands out next (a
// backup put back, rows freed at the top) nothing recorded since their confirmation falls in
// their scope. Each is stored once: its id is kept in the database with it, and the file
// entry is withdrawn after the commit. Thread-safe; never on the GUI thread (it reads the file).
class KeptErasureIntake {
public:
    // The ids of the database's last kept erasures stored, at most this many.
    static constexpr std::size_t kRememberedIds = 4 * 256;

    // No file: a database in memory, which keeps nothing.
    KeptErasureIntake(std::optional<std::filesystem::path> file, std::string database,
                      DeletedSegments& deleted);

    // Keeps the erasure asked in this run as `asked` (see DeletedSegments) with its job, until
    // a write stores it. Its bound is the one a write took since the ask, if any; else
    // `highest`, the highest rowid read just before, where it could be read; else the rows
    // stored when it is stored, as no segment is saved before that. Again for the same
    // erasure, replaces what was kept. Throws what the file system reports.
    void keep(std::size_t asked, ErasureJob job,
              std::optional<std::optional<std::int64_t>> highest);

    // What a write stored, for withdraw() once it has committed.
    struct Stored {
        std::vector<std::string> ids;
        // Every kept erasure the database holds as stored after that write.
        std::vector<std::string> known;
        bool contains(const std::string& id) const;
    };
    // In the caller's write, before it stores a segment: the kept erasures not stored yet, and
    // the bounds of those asked in this run (DeletedSegments::takeLastRows).
    Stored beforeSegmentsStored(db::Connection& db);
    // Whether the kept erasure with this id was stored, in the caller's read or write.
    static bool isStored(const std::string& id, db::Connection& db);
    // Once the write that stored them has committed: they leave the file. A failure is logged;
    // they are known as stored, and never stored twice.
    void withdraw(const Stored& stored);

private:
    std::optional<std::filesystem::path> file_;
    std::string database_;
    DeletedSegments& deleted_;
    // Held from reading a bound to the file's replacement, and by the writes that take the
    // bounds: what a write stores after the ask is never under a bound kept as unknown.
    std::mutex mutex_;
    // The file may hold erasures; false once read without one.
    std::atomic<bool> pending_;
};

}  // namespace kelto
