#pragma once

// Folders where writing fails as it does on a full or read-only disk: a 1 MB tmpfs mounted in
// the test's own folder where the test may mount one; otherwise a file size limit of the
// process (full) or the folder's permissions (read-only, which do not stop root).

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

namespace kelto::testing {

class ConstrainedFolder {
public:
    enum class Kind { full, readOnly };

    // `room`: how many bytes a file may still take in a full folder.
    ConstrainedFolder(std::filesystem::path folder, Kind kind, std::uintmax_t room = 16 * 1024)
        : folder_(std::move(folder)) {
        std::filesystem::create_directories(folder_);
        mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=1m,mode=0777") == 0;
        if (kind == Kind::full) {
            if (mounted_) {
                struct statvfs fs {};
                ::statvfs(folder_.c_str(), &fs);
                const std::uintmax_t free = std::uintmax_t(fs.f_bavail) * fs.f_frsize;
                std::ofstream filler(folder_ / "filler", std::ios::binary);
                const std::string block(4096, 'f');
                for (std::uintmax_t written = 0; written + block.size() + room <= free;
                     written += block.size()) {
                    filler.write(block.data(), block.size());
                }
            } else {
                ::getrlimit(RLIMIT_FSIZE, &old_);
                previous_ = std::signal(SIGXFSZ, SIG_IGN);
                struct rlimit limited = old_;
                limited.rlim_cur = room;
                limited_ = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
            }
            works_ = mounted_ || limited_;
        } else {
            if (mounted_) {
                works_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY,
                                 "size=1m") == 0;
            } else {
                std::filesystem::permissions(folder_, std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::owner_exec);
                works_ = ::access(folder_.c_str(), W_OK) != 0;
            }
        }
    }
    ~ConstrainedFolder() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
        if (limited_) {
            ::setrlimit(RLIMIT_FSIZE, &old_);
            std::signal(SIGXFSZ, previous_);
        }
        std::error_code ignored;
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    ConstrainedFolder(const ConstrainedFolder&) = delete;
    ConstrainedFolder& operator=(const ConstrainedFolder&) = delete;

    // False when this process can make no such folder (root without mount rights).
    bool works() const { return works_; }
    const std::filesystem::path& path() const { return folder_; }

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    bool limited_ = false;
    bool works_ = false;
    struct rlimit old_ {};
    void (*previous_)(int) = SIG_DFL;
};

}  // namespace kelto::testing
