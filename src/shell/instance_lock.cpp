#include "shell/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kelto {

std::variant<InstanceLock, InstanceLock::Refusal> InstanceLock::acquire(
    const std::filesystem::path& file) {
    // The lock is a plain file of ours: a link there is not followed (nor its target made), and
    // a pipe or anything else standing at its name is taken away once.
    int fd = -1;
    for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
        fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        struct stat status {};
        if (fd >= 0 && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) break;
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
            errno = EINVAL;
        }
        const int error = errno;
        if (attempt == 0 && (error == ELOOP || error == EINVAL || error == ENXIO)) {
            ::unlink(file.c_str());
            continue;
        }
        return Refusal{Failure::unusable,
                       "Could not open " + file.string() + ": " + std::strerror(error)};
    }
    if (fd < 0) {
        return Refusal{Failure::unusable, "Could not open " + file.string()};
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            return Refusal{Failure::heldByAnother,
                           "Kelto is already running for this user (" + file.string() + ")"};
        }
        return Refusal{Failure::unusable,
                       "Could not lock " + file.string() + ": " + std::strerror(error)};
    }
    return InstanceLock(fd);
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace kelto
