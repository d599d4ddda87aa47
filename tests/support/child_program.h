#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/child_process.h"

extern char** environ;

namespace kelto::testing {

// The environment of this process with some variables replaced or added ("NAME=value") or
// removed ("NAME"); of two changes of one variable the later wins.
inline std::vector<std::string> environmentWith(const std::vector<std::string>& changes) {
    const auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string current = *entry;
        const bool changed = std::any_of(changes.begin(), changes.end(), [&](const auto& change) {
            return nameOf(change) == nameOf(current);
        });
        if (!changed) result.push_back(current);
    }
    for (auto change = changes.begin(); change != changes.end(); ++change) {
        const bool replaced = std::any_of(std::next(change), changes.end(), [&](const auto& later) {
            return nameOf(later) == nameOf(*change);
        });
        if (!replaced && change->find('=') != std::string::npos) result.push_back(*change);
    }
    return result;
}

// The program's path in PATH; none when it is not installed.
inline std::optional<std::filesystem::path> findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const auto candidate = std::filesystem::path(folder.empty() ? "." : folder) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

// A child's environment with the sanitizers' options of this process, which a test that gives
// its child an environment of its own leaves out: a sanitized child then reports by the same
// rules (suppressions, uninstrumented libraries) as the test.
inline std::vector<std::string> withSanitizerOptions(std::vector<std::string> environment) {
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"}) {
        const char* value = std::getenv(name);
        const std::string prefix = std::string(name) + "=";
        const bool given = std::any_of(environment.begin(), environment.end(),
                                       [&](const std::string& entry) { return entry.starts_with(prefix); });
        if (value && !given) environment.push_back(prefix + value);
    }
    return environment;
}

// The strings as the argument or environment array of posix_spawn; valid while they live.
inline std::vector<char*> nullTerminated(const std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (const auto& text : strings) result.push_back(const_cast<char*>(text.c_str()));
    result.push_back(nullptr);
    return result;
}

// A program a test starts with an environment of its own; its output goes to a file. Ended
// and reaped by its own process id when the object goes, unless it ended before.
class ChildProgram {
public:
    ChildProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                 const std::string& outputFile = "/dev/null") {
        auto args = nullTerminated(argv);
        const auto childEnvironment = withSanitizerOptions(environment);
        auto env = nullTerminated(childEnvironment);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), env.data()) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ChildProgram() {
        if (pid_ > 0 && !status_) endChild(pid_);
    }
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Whether the signal was sent: not when the program never started or has been reaped.
    bool signal(int number) { return pid_ > 0 && !status_ && kill(pid_, number) == 0; }
    bool isRunning() {
        collect();
        return started() && !status_;
    }
    // The exit code once the program has ended by itself; none when it was killed or is still
    // running after `patience`, a safety net against a hang rather than a measurement.
    std::optional<int> exitCode(std::chrono::milliseconds patience = std::chrono::seconds(30)) {
        const auto end = std::chrono::steady_clock::now() + patience;
        while (isRunning() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!status_ || !WIFEXITED(*status_)) return std::nullopt;
        return WEXITSTATUS(*status_);
    }

    // Ends the program as the session does at logout (SIGTERM) and gives its exit code, which
    // is 0 for a clean quit; none when it was not running or did not end by itself.
    std::optional<int> terminate() {
        if (!signal(SIGTERM)) return std::nullopt;
        return exitCode();
    }

private:
    void collect() {
        int status = 0;
        if (pid_ > 0 && !status_ && waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
    }

    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Runs a program to its end and gives its standard output; none when it could not start or
// did not end with 0.
inline std::optional<std::string> outputOf(const std::vector<std::string>& argv,
                                           const std::vector<std::string>& environment) {
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    auto args = nullTerminated(argv);
    const auto childEnvironment = withSanitizerOptions(environment);
    auto env = nullTerminated(childEnvironment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string output;
    if (error == 0) {
        char buffer[4096];
        pollfd poller{fds[0], POLLIN, 0};
        // A safety net against a hang.
        while (poll(&poller, 1, 30000) == 1) {
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            output.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(fds[0]);
    if (error != 0) return std::nullopt;
    int status = 0;
    // A safety net against a hang: the output has ended, the program is on its way out.
    for (int i = 0; i < 3000 && waitpid(pid, &status, WNOHANG) == 0; ++i) usleep(10 * 1000);
    if (waitpid(pid, &status, WNOHANG) == 0) {
        endChild(pid);
        return std::nullopt;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return output;
}

// Asks `condition` until it holds; a safety net of `patience` against a hang, which a program
// started at a low priority on a loaded machine stays well within.
template <class F>
bool waitUntil(F condition, std::chrono::milliseconds patience = std::chrono::seconds(120)) {
    const auto end = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

}  // namespace kelto::testing
