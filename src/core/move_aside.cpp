#include "core/move_aside.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>

namespace kelto {
namespace {

// Whether `file` took the name `aside`, which was free; errno tells why not.
bool renameToFree(const std::filesystem::path& file, const std::filesystem::path& aside) {
    if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    // A file system without the flag: the name is checked first instead.
    if (errno != EINVAL) return false;
    struct stat status {};
    if (::lstat(aside.c_str(), &status) == 0) {
        errno = EEXIST;
        return false;
    }
    return errno == ENOENT && ::rename(file.c_str(), aside.c_str()) == 0;
}

// Whether `file` went to `aside`, where something stands that can give way to it without loss:
// a second name of the same file (its content stays there), or a node that holds nothing (a
// link, a pipe, a socket, a device) of the same kind. Something that plants the same thing again
// at every start then leaves one name, not one per start.
bool replaceEmptyKind(const std::filesystem::path& file, const std::filesystem::path& aside) {
    struct stat moved {}, there {};
    if (::lstat(file.c_str(), &moved) != 0 || ::lstat(aside.c_str(), &there) != 0) return false;
    if (moved.st_dev == there.st_dev && moved.st_ino == there.st_ino) {
        return ::unlink(file.c_str()) == 0;
    }
    const auto kind = moved.st_mode & S_IFMT;
    const bool holdsNothing = S_ISLNK(moved.st_mode) || S_ISFIFO(moved.st_mode) ||
                              S_ISSOCK(moved.st_mode) || S_ISCHR(moved.st_mode) ||
                              S_ISBLK(moved.st_mode);
    return holdsNothing && (there.st_mode & S_IFMT) == kind &&
           ::rename(file.c_str(), aside.c_str()) == 0;
}

}  // namespace

std::filesystem::path moveAside(const std::filesystem::path& file, const std::string& suffix) {
    constexpr int kNames = 1000;
    for (int n = 0; n <= kNames; ++n) {
        std::filesystem::path aside = file;
        aside += suffix;
        // With every numbered name taken (by whom, who knows), the moment gives one more.
        if (n == kNames) {
            aside += "." + std::to_string(
                               std::chrono::system_clock::now().time_since_epoch().count()) +
                     "-" + std::to_string(::getpid());
        } else if (n > 0) {
            aside += "." + std::to_string(n);
        }
        if (renameToFree(file, aside)) return aside;
        if (errno != EEXIST) break;
        if (replaceEmptyKind(file, aside)) return aside;
        errno = EEXIST;
    }
    throw std::system_error(errno, std::generic_category(), "Cannot move aside " + file.string());
}

}  // namespace kelto
