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
    }
    throw std::system_error(errno, std::generic_category(), "Cannot move aside " + file.string());
}

}  // namespace kelto
