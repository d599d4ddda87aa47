#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "storage/data_maintenance_job.h"

namespace kelto {

// An erasure the user confirmed that the database has not stored yet. Without a last row its
// scope is the rows stored when it is first stored: no segment is saved before that.
struct KeptErasure {
    std::string id;
    ErasureJob job;
    bool operator==(const KeptErasure&) const = default;
};

// Erasures the user confirmed that the database could not take (another program held it), kept
// in a small file beside it from the first refusal until a write stores them. The file is only
// ever replaced whole, and read only when it is a regular file.
namespace KeptErasures {

// Far more than a user confirms while another program holds the database.
inline constexpr std::size_t kMostEntries = 256;

// "kelto.sqlite" gives "kelto.sqlite.erasures", apart from SQLite's own files.
std::filesystem::path besideDatabase(const std::filesystem::path& database);

// Adds the erasure after those the file keeps for the database whose local device id is
// `database`, or replaces the one kept with its id. Throws what the file system reports, and
// when the file holds kMostEntries already.
void keep(const std::filesystem::path& file, const std::string& database,
          const KeptErasure& erasure);

// The erasures kept for that database, in the order they were kept; none without a file. A file
// that is no such list, holds more than kMostEntries, or was kept for another database (deleted
// and made anew since) is moved aside with a log line: it erases nothing here.
std::vector<KeptErasure> load(const std::filesystem::path& file, const std::string& database);

// Takes out those with these ids once they are stored; the file goes when none is left. Throws
// what the file system reports.
void withdraw(const std::filesystem::path& file, const std::string& database,
              const std::vector<std::string>& ids);

}  // namespace KeptErasures
}  // namespace kelto
