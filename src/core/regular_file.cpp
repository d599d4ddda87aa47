/*
 * Opens and reads files only when they are regular files. openRegularFile opens without waiting
 * and checks the type on the open descriptor. readRegularFile builds on it: a missing file comes
 * back absent, any other failure comes back unreadable with a reason, and the rest is read in
 * fixed pieces until the end of the file or until the limit is passed.
 */
#include "core/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kelto {

int openRegularFile(const std::filesystem::path& path, Links links) {
    // O_NONBLOCK keeps the open from waiting on a pipe with no writer. O_NOFOLLOW makes the open
    // fail with ELOOP when the last part of the path is a link.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (links == Links::refuse ? O_NOFOLLOW : 0);
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) return -1;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const int error = S_ISREG(status.st_mode) ? errno : EINVAL;
        ::close(fd);
        // Restored because close may overwrite errno.
        errno = error;
        return -1;
    }
    return fd;
}

FileRead readRegularFile(const std::filesystem::path& path, std::size_t limit, Links links) {
    using Outcome = FileRead::Outcome;
    const int fd = openRegularFile(path, links);
    if (fd < 0) {
        // A default FileRead is absent with empty text.
        if (errno == ENOENT) return {};
        const char* why = errno == EINVAL  ? "not a regular file"
                          : errno == ELOOP ? "a symbolic link"
                                           : std::strerror(errno);
        return {Outcome::unreadable, why};
    }
    // In pieces up to one byte past the limit, whatever size the file says it has.
    FileRead found{Outcome::read, {}};
    char piece[16 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, piece, sizeof piece);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            found = {Outcome::unreadable, std::strerror(errno)};
            break;
        }
        if (n == 0) break;
        found.text.append(piece, static_cast<std::size_t>(n));
        // With a limit of 10, a 10-byte file reads 10 bytes, then 0, and comes back read; an
        // 11-byte file passes the limit on its first piece.
        if (found.text.size() > limit) {
            found = {Outcome::unreadable, "larger than " + std::to_string(limit) + " bytes"};
            break;
        }
    }
    ::close(fd);
    return found;
}

}  // namespace kelto
