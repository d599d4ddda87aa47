#include "platform/qt/preference_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/log.h"
#include "core/move_aside.h"

namespace kelto::platform {
namespace {

std::filesystem::path pathOf(const QString& file) {
    return QFile::encodeName(file).toStdString();
}

// Moves `file` aside and says so: `what` it was, and what follows.
void setAside(const std::filesystem::path& file, const char* suffix, const std::string& what,
              const char* then) {
    try {
        const auto aside = moveAside(file, suffix);
        log("app")->error("{}; it is moved to {}{}", what, aside.string(), then);
    } catch (const std::exception& e) {
        log("app")->error("{} and cannot be moved aside: {}", what, e.what());
    }
}

// The preferences themselves, read at the start and again at a save when they changed.
void keepFileClear(const std::filesystem::path& file) {
    struct stat status {};
    // Absent, or a link to nothing, reads as nothing.
    if (::stat(file.c_str(), &status) != 0) return;
    if (!S_ISREG(status.st_mode)) {
        setAside(file, ".unreadable",
                 "The preferences " + file.string() + " are no file that can be read",
                 " and the defaults are used");
    } else if (status.st_size > kLargestPreferences) {
        setAside(file, ".too-large",
                 "The preferences " + file.string() + " are far larger than any this program " +
                     "writes (" + std::to_string(status.st_size) + " bytes)",
                 " and the defaults are used");
    }
}

// Qt's own lock files: only ever plain files that Qt makes and removes.
void keepLockClear(const std::filesystem::path& lock) {
    struct stat status {};
    if (::lstat(lock.c_str(), &status) != 0 || S_ISREG(status.st_mode)) return;
    setAside(lock, ".unreadable",
             lock.string() + " is no lock file and would keep the preferences from being saved",
             "");
}

}  // namespace

void keepPreferenceNamesClear(const QString& file) {
    const auto path = pathOf(file);
    keepFileClear(path);
    auto lock = path;
    lock += ".lock";
    keepLockClear(lock);
    // Taken to clear a stale lock; read as the lock is.
    lock += ".rmlock";
    keepLockClear(lock);
}

void keepPreferencesPrivate(const QString& iniFile) {
    const auto file = pathOf(iniFile);
    std::error_code ignored;
    const auto folder = file.parent_path();
    if (!folder.empty() && std::filesystem::create_directories(folder, ignored)) {
        ::chmod(folder.c_str(), 0700);
    }
    int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    if (fd < 0) {
        // A link (to a shared set of dotfiles, say) is the user's choice.
        if (errno != EEXIST && errno != ELOOP) {
            log("app")->warn("Cannot keep the preferences private: {}: {}", file.string(),
                             std::strerror(errno));
        }
        return;
    }
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
        (status.st_mode & 077) != 0) {
        ::fchmod(fd, status.st_mode & 0700);
    }
    ::close(fd);
}

}  // namespace kelto::platform
