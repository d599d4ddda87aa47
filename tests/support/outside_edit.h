#pragma once

#include <SQLiteCpp/Database.h>

#include <filesystem>
#include <string>

namespace kelto::testing {

// Runs `sql` on the database file through a connection of its own, as another program (or a
// hand edit) would: the program's own writer never drops a table.
inline void editFromOutside(const std::filesystem::path& file, const std::string& sql) {
    SQLite::Database outside(file.string(), SQLite::OPEN_READWRITE);
    outside.setBusyTimeout(10'000);
    outside.exec(sql);
}

}  // namespace kelto::testing
