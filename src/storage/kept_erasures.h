#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "storage/data_maintenance_job.h"

namespace kelto {

// Erasures the user confirmed that the database could not take before the program quit
// (another program held it all along), kept in a small file beside it until the next start
// stores them. The file is only ever replaced whole, and read only when it is a regular file.
namespace KeptErasures {

// "kelto.sqlite" gives "kelto.sqlite.erasures", apart from SQLite's own files.
std::filesystem::path besideDatabase(const std::filesystem::path& database);

// Adds the job after those the file keeps for the database whose local device id is
// `database`. Throws what the file system reports.
void keep(const std::filesystem::path& file, const std::string& database, const ErasureJob& job);

// The jobs kept for that database, in the order they were kept; none without a file. A file
// that is no such list, or was kept for another database (deleted and made anew since), is
// moved aside with a log line: it erases nothing here.
std::vector<ErasureJob> load(const std::filesystem::path& file, const std::string& database);

// Once what it kept is stored. Throws what the file system reports.
void forget(const std::filesystem::path& file);

}  // namespace KeptErasures
}  // namespace kelto
