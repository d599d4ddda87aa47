#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace kelto {

// Keeps a second copy of the program off the same data folder: the first one to lock the file
// holds it until it exits, however it exits.
class InstanceLock {
public:
    enum class Failure { heldByAnother, unusable };
    struct Refusal {
        Failure failure;
        // What went wrong, for the user.
        std::string message;
    };

    // Locks `file`, creating it (owner-only) when missing; never waits.
    static std::variant<InstanceLock, Refusal> acquire(const std::filesystem::path& file);

    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&&) = delete;
    ~InstanceLock();

private:
    explicit InstanceLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace kelto
