/*
 * Replaces small files whole. openTemporary secures a file at the temporary name, and replaceFile
 * writes, truncates and syncs it, renames it over the target, and then syncs the folder so that
 * the rename itself is durable. Each failure throws std::system_error carrying the errno of the
 * step that failed.
 */
#include "core/replaced_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace kelto {

void throwFileError(const std::string& what, const std::filesystem::path& path) {
    throw std::system_error(errno, std::generic_category(), what + " " + path.string());
}

std::filesystem::path temporaryFor(const std::filesystem::path& file) {
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    return temporary;
}

namespace {

void syncPath(const std::filesystem::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) throwFileError("Cannot open", path);
    const bool synced = ::fsync(fd) == 0;
    // Saved before close, so the error thrown is fsync's.
    const int error = errno;
    ::close(fd);
    errno = error;
    if (!synced) throwFileError("Cannot sync", path);
}

bool writeAll(int fd, const std::string& text) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as failure, so the loop cannot spin.
        if (n <= 0) return false;
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

TemporaryFile openTemporary(const std::filesystem::path& name) {
    int fd = ::open(name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        struct stat status {};
        // Reused only as a regular file with one name that the effective user owns; anything else
        // is unlinked and created anew.
        if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink == 1 &&
            status.st_uid == ::geteuid()) {
            return {fd, name};
        }
        ::close(fd);
        ::unlink(name.c_str());
    } else if (errno != ENOENT) {
        ::unlink(name.c_str());
    }
    // O_EXCL fails if anything has taken the name again since the unlink.
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) return {fd, name};
    // When the name cannot be freed, mkostemp replaces the XXXXXX with a unique suffix.
    std::string fresh = name.string() + ".XXXXXX";
    fd = ::mkostemp(fresh.data(), O_CLOEXEC);
    if (fd < 0) throwFileError("Cannot create", name);
    return {fd, fresh};
}

void replaceFile(const std::filesystem::path& file, const std::string& text) {
    const auto [fd, temporary] = openTemporary(temporaryFor(file));
    const bool synced = writeAll(fd, text) &&
                        ::ftruncate(fd, static_cast<off_t>(text.size())) == 0 && ::fsync(fd) == 0;
    int error = errno;
    const bool closed = ::close(fd) == 0;
    // Close's errno replaces the write's only when the close itself failed.
    if (closed && !synced) errno = error;
    if (!synced || !closed || ::rename(temporary.c_str(), file.c_str()) != 0) {
        error = errno;
        ::unlink(temporary.c_str());
        errno = error;
        throwFileError("Cannot write", file);
    }
    // A path with no folder part is synced in the current directory.
    const auto folder =
        file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    syncPath(folder, O_RDONLY | O_DIRECTORY);
}

}  // namespace kelto
