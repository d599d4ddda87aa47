#pragma once

#include <array>
#include <cstdint>
#include <optional>

// What SQLite's write-ahead log files beside a database say of themselves, read from their first
// bytes through descriptors the caller opened: enough to tell the database's own log and index
// from a file that only stands at their names.
namespace kelto::WriteAheadLog {

// The fields of a log's header that tie it to its database and to its index.
struct Header {
    std::uint32_t pageSize = 0;
    std::array<unsigned char, 8> salts{};
    bool operator==(const Header&) const = default;
};

// The page size named by the header of the database file open at `fd`; none when the file does
// not begin as an SQLite database.
std::optional<std::uint32_t> databasePageSize(int fd);

// The header at the start of the file open at `fd` when SQLite would take it as a log's (its
// magic number, version, page size and checksum are right); none otherwise, an empty file too.
std::optional<Header> logHeader(int fd);

// Whether the file open at `fd` is the shared-memory index SQLite built from the log with this
// header: both name the same salts, which SQLite draws anew whenever it starts a log over.
bool indexesLog(int fd, const Header& log);

}  // namespace kelto::WriteAheadLog
