#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelto::test_support {

// A private desktop for end-to-end tests: an X server on a free display and a session bus,
// with a home folder of its own. Every program it starts runs in one process group that dies
// with the session, also when a test fails or the test process itself dies.
class DesktopSession {
public:
    // The session, or why it cannot run here (a missing program, one that does not start).
    static std::unique_ptr<DesktopSession> start(std::string& whyNot);
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // Starts a program of the session with the session's environment; none when it cannot.
    std::optional<pid_t> launch(const std::vector<std::string>& argv);
    const std::filesystem::path& home() const { return home_; }

    // The program's path in PATH, or none.
    static std::optional<std::filesystem::path> findProgram(const std::string& name);

private:
    DesktopSession() = default;
    // Starts a program whose first line on the pipe it is handed (as "{fd}") is its answer.
    std::optional<std::string> launchForAnswer(std::vector<std::string> argv);
    void stopAll();

    std::filesystem::path home_;
    pid_t group_ = 0;
    std::vector<pid_t> children_;
    std::map<std::string, std::optional<std::string>> savedEnvironment_;
};

}  // namespace kelto::test_support
