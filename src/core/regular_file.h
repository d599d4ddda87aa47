#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace kelto {

// Whether the last part of a path may be a symbolic link. Files the program makes refuse them:
// whatever stands at their name is not followed elsewhere.
enum class Links { follow, refuse };

// Opens the file for reading only when it is a regular file: opening never waits for a pipe's
// writer or a device. A descriptor, or -1 with errno set (EINVAL for what is not a regular file,
// ELOOP for a refused link).
int openRegularFile(const std::filesystem::path& path, Links links);

// What reading a whole file found.
struct FileRead {
    enum class Outcome { read, absent, unreadable };
    Outcome outcome = Outcome::absent;
    // The bytes read, or why they could not be.
    std::string text;
};

// The whole of a regular file of at most `limit` bytes, read as above.
FileRead readRegularFile(const std::filesystem::path& path, std::size_t limit, Links links);

}  // namespace kelto
