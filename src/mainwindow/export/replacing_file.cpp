#include "mainwindow/export/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>

namespace kelto {
namespace {

[[noreturn]] void fail(int error) { throw std::runtime_error(std::strerror(error)); }

std::string randomSuffix() {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(kLetters) - 2);
    std::string out(8, 'x');
    for (char& c : out) c = kLetters[pick(device)];
    return out;
}

// The permission bits of the regular file at `path`, when one stands there. Set-id bits are not
// carried over to an export.
std::optional<mode_t> permissionsOf(const std::filesystem::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return status.st_mode & 0777;
}

}  // namespace

ReplacingFile::ReplacingFile(std::filesystem::path path) : path_(std::move(path)) {
    constexpr int kAttempts = 100;
    const auto folder = path_.parent_path().empty() ? std::filesystem::path(".")
                                                    : path_.parent_path();
    const auto replaced = permissionsOf(path_);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // Short whatever the chosen name's length, and hidden while it is incomplete.
        auto candidate = folder / (".kelto-export-" + randomSuffix());
        // A new file: the umask and the folder's default ACL decide the mode, as for any other.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                              replaced.value_or(0666));
        if (fd >= 0) {
            descriptor_ = fd;
            temporary_ = std::move(candidate);
            // The mode it ends with, whatever the umask, before its first byte.
            if (replaced && ::fchmod(fd, *replaced) != 0) {
                const int error = errno;
                abandon();
                fail(error);
            }
            return;
        }
        if (errno != EEXIST) fail(errno);
    }
    fail(EEXIST);
}

ReplacingFile::~ReplacingFile() { abandon(); }

void ReplacingFile::write(const char* data, std::size_t size) {
    if (descriptor_ < 0) throw std::runtime_error("The file is closed");
    while (size > 0) {
        const ssize_t n = ::write(descriptor_, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            abandon();
            fail(error);
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void ReplacingFile::commit() {
    if (descriptor_ < 0) throw std::runtime_error("The file is closed");
    // The file standing there now decides, should it have changed meanwhile.
    if (const auto mode = permissionsOf(path_); mode && ::fchmod(descriptor_, *mode) != 0) {
        const int error = errno;
        abandon();
        fail(error);
    }
    if (::fsync(descriptor_) != 0) {
        const int error = errno;
        abandon();
        fail(error);
    }
    const int fd = descriptor_;
    descriptor_ = -1;
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary_.c_str());
        fail(error);
    }
    // rename() replaces the entry itself: a link there is not followed.
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary_.c_str());
        fail(error);
    }
    temporary_.clear();
}

void ReplacingFile::abandon() noexcept {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

}  // namespace kelto
