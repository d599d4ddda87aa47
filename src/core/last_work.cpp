#include "core/last_work.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace kelto {

bool atWork(pid_t thread) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/stat", static_cast<int>(thread));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    char stat[512];
    const ssize_t n = ::read(fd, stat, sizeof stat - 1);
    ::close(fd);
    if (n <= 0) return false;
    stat[n] = '\0';
    // The state follows the name, which is in parentheses and may hold any of them.
    const char* name = std::strrchr(stat, ')');
    if (!name || name[1] != ' ') return false;
    return name[2] == 'R' || name[2] == 'D';
}

}  // namespace kelto
