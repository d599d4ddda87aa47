/*
 * Checks the first bytes of a database, its log and its index with pread at offset 0, which leaves
 * each descriptor's position where it was. A log header counts only when its magic, version, page
 * size and checksum agree, and an index only when it repeats that header's salts.
 */
#include "storage/write_ahead_log.h"

#include <unistd.h>

#include <cstring>

namespace kelto::WriteAheadLog {
namespace {

constexpr std::uint32_t kLittleEndianMagic = 0x377f0682;
constexpr std::uint32_t kBigEndianMagic = 0x377f0683;
constexpr std::uint32_t kFormatVersion = 3007000;
constexpr std::size_t kHeaderSize = 32;
// The index's header: its version (in the machine's byte order) first, the log's salts at 32.
constexpr std::size_t kIndexSaltsAt = 32;

std::uint32_t bigEndian(const unsigned char* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | bytes[3];
}

std::uint32_t littleEndian(const unsigned char* bytes) {
    return std::uint32_t{bytes[3]} << 24 | std::uint32_t{bytes[2]} << 16 |
           std::uint32_t{bytes[1]} << 8 | bytes[0];
}

// A short read, an empty file included, counts as failure.
bool readAll(int fd, unsigned char* into, std::size_t size) {
    return ::pread(fd, into, size, 0) == static_cast<ssize_t>(size);
}

bool validPageSize(std::uint32_t size) {
    // size & (size - 1) is zero only for a power of two, so 512, 1024 and so on up to 65536 pass,
    // and 1000 fails.
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

}  // namespace

std::optional<std::uint32_t> databasePageSize(int fd) {
    static constexpr char kMagic[] = "SQLite format 3";
    unsigned char header[18] = {};
    if (!readAll(fd, header, sizeof header) || std::memcmp(header, kMagic, sizeof kMagic) != 0) {
        return std::nullopt;
    }
    // Bytes 16 and 17 hold the page size big-endian, and the value 1 stands for 65536, which two
    // bytes cannot hold.
    const std::uint32_t size = std::uint32_t{header[16]} << 8 | header[17];
    const std::uint32_t pageSize = size == 1 ? 65536 : size;
    if (!validPageSize(pageSize)) return std::nullopt;
    return pageSize;
}

std::optional<Header> logHeader(int fd) {
    unsigned char bytes[kHeaderSize] = {};
    if (!readAll(fd, bytes, sizeof bytes)) return std::nullopt;
    const std::uint32_t magic = bigEndian(bytes);
    if (magic != kLittleEndianMagic && magic != kBigEndianMagic) return std::nullopt;
    if (bigEndian(bytes + 4) != kFormatVersion) return std::nullopt;
    const std::uint32_t pageSize = bigEndian(bytes + 8);
    if (!validPageSize(pageSize)) return std::nullopt;
    // SQLite's checksum of the first 24 bytes, read as words in the order the magic names.
    const auto word = magic == kBigEndianMagic ? bigEndian : littleEndian;
    std::uint32_t s1 = 0, s2 = 0;
    // Three rounds of two words each cover bytes 0 to 23, and each sum feeds into the other.
    for (std::size_t i = 0; i < 24; i += 8) {
        s1 += word(bytes + i) + s2;
        s2 += word(bytes + i + 4) + s1;
    }
    // The stored checksum is compared big-endian, whatever order the words were read in.
    if (s1 != bigEndian(bytes + 24) || s2 != bigEndian(bytes + 28)) return std::nullopt;
    Header header{.pageSize = pageSize};
    std::memcpy(header.salts.data(), bytes + 16, header.salts.size());
    return header;
}

bool indexesLog(int fd, const Header& log) {
    unsigned char bytes[kIndexSaltsAt + 8] = {};
    if (!readAll(fd, bytes, sizeof bytes)) return false;
    std::uint32_t version = 0;
    std::memcpy(&version, bytes, sizeof version);
    // Both the version and all eight salt bytes at offset 32 must match the log's.
    return version == kFormatVersion &&
           std::memcmp(bytes + kIndexSaltsAt, log.salts.data(), log.salts.size()) == 0;
}

}  // namespace kelto::WriteAheadLog
