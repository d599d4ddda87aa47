/*
 * Builds an isolated desktop for end-to-end tests. start checks that Xvfb and dbus-daemon are on
 * PATH, makes a temporary home with run, config, cache and data folders, saves and clears the
 * desktop variables, then starts Xvfb and a session bus, reading each one's display or address
 * from a pipe. launch forks each program into one process group, where the first child's pid
 * becomes the group id, and sends its output to programs.log in the home. The destructor stops
 * that group, restores the saved variables and deletes the home.
 */
#include "desktop_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace kelto::test_support {
namespace {

using namespace std::chrono_literals;

// How long a program of the session may take to say where it listens.
constexpr auto kStartTimeout = 10s;

// These are saved and unset by start and restored by the destructor, so a variable that was unset
// before the session is unset again after it.
const char* const kVariables[] = {"DISPLAY",         "DBUS_SESSION_BUS_ADDRESS", "HOME",
                                  "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME",          "XDG_CACHE_HOME",
                                  "XDG_DATA_HOME",   "AT_SPI_BUS_ADDRESS",       "WAYLAND_DISPLAY"};

// Reads one byte at a time up to a newline, which is dropped. It returns none on timeout, end of
// file or a read error.
std::optional<std::string> readLine(int fd, std::chrono::milliseconds timeout) {
    std::string line;
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        // At least 1 ms, because a negative poll timeout would block forever. A timeout or failed
        // poll just loops back to the deadline check.
        if (poll(&p, 1, static_cast<int>(std::max<long>(left.count(), 1))) <= 0) continue;
        char c;
        // A read of 0 means the writer closed the pipe before sending a newline.
        if (read(fd, &c, 1) != 1) return std::nullopt;
        if (c == '\n') return line;
        line.push_back(c);
    }
    return std::nullopt;
}

}  // namespace

// Without PATH it searches "/usr/bin:/bin", trying /usr/bin/name, then /bin/name. The <= bound
// makes a trailing ':' yield one last empty entry, which tests the bare name.
std::optional<std::filesystem::path> DesktopSession::findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        auto end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::filesystem::path candidate =
            std::filesystem::path(dirs.substr(start, end - start)) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<pid_t> DesktopSession::launch(const std::vector<std::string>& argv) {
    if (argv.empty()) return std::nullopt;
    // A name with a '/' is used as given; anything else is searched in PATH.
    auto program = argv[0].find('/') == std::string::npos ? findProgram(argv[0])
                                                          : std::filesystem::path(argv[0]);
    if (!program) return std::nullopt;
    // Built before forking: the child only calls what is safe after a fork.
    std::string file = program->string();
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // Their chatter goes to a file of the session, not into the test's output.
    const int output =
        open((home_ / "programs.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    // Taken before fork so the child can tell whether its parent has already died.
    const pid_t parent = getpid();
    const pid_t group = group_;
    const pid_t pid = fork();
    if (pid < 0) {
        if (output >= 0) close(output);
        return std::nullopt;
    }
    if (pid == 0) {
        if (output >= 0) {
            dup2(output, STDOUT_FILENO);
            dup2(output, STDERR_FILENO);
        }
        setpgid(0, group);
        // The child is killed when the test process dies. The getppid check below covers a parent
        // that died before this took effect.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        execv(file.c_str(), args.data());
        _exit(127);
    }
    if (output >= 0) close(output);
    // The parent sets the group too, so the group exists whichever side runs first. A group of 0
    // makes the first child the group's leader.
    setpgid(pid, group == 0 ? pid : group);
    if (group_ == 0) group_ = pid;
    children_.push_back(pid);
    return pid;
}

std::optional<std::string> DesktopSession::launchForAnswer(std::vector<std::string> argv) {
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    // The read end is close-on-exec, so the child keeps only the write end, whose number it is
    // told through "{fd}".
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    for (auto& arg : argv) {
        // Replaces the first "{fd}" in each argument; for example, "--print-address={fd}" becomes
        // "--print-address=5" when the write end is 5.
        if (auto at = arg.find("{fd}"); at != std::string::npos) {
            arg.replace(at, 4, std::to_string(fds[1]));
        }
    }
    auto pid = launch(argv);
    // Closing the parent's write end lets a child that exits without writing give end of file at
    // once, instead of running into the timeout.
    close(fds[1]);
    std::optional<std::string> answer;
    if (pid) answer = readLine(fds[0], kStartTimeout);
    close(fds[0]);
    return answer;
}

std::unique_ptr<DesktopSession> DesktopSession::start(std::string& whyNot) {
    for (const char* program : {"Xvfb", "dbus-daemon"}) {
        if (!findProgram(program)) {
            whyNot = std::string(program) + " is not installed";
            return nullptr;
        }
    }
    std::unique_ptr<DesktopSession> session(new DesktopSession);
    // Descendants that lose their parent come back to this process, which reaps them.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    char folder[] = "/tmp/kelto-desktop-XXXXXX";
    if (!mkdtemp(folder)) {
        whyNot = "no temporary folder";
        return nullptr;
    }
    session->home_ = folder;
    // Saved before any setenv, so the destructor restores the values from before the session.
    for (const char* name : kVariables) {
        const char* value = std::getenv(name);
        session->savedEnvironment_[name] = value ? std::optional<std::string>(value) : std::nullopt;
        unsetenv(name);
    }
    const auto& home = session->home_;
    for (const char* sub : {"run", "config", "cache", "data"}) {
        std::filesystem::create_directories(home / sub);
    }
    // Owner-only access, which XDG_RUNTIME_DIR requires.
    std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);

    // Xvfb writes its display number to the pipe; for example, "1" becomes DISPLAY ":1". It is set
    // before the bus starts, so the bus inherits it.
    auto display = session->launchForAnswer(
        {"Xvfb", "-displayfd", "{fd}", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
    // Returning drops the session, and its destructor stops what was started and restores the
    // environment.
    if (!display || display->empty()) {
        whyNot = "Xvfb did not start";
        return nullptr;
    }
    setenv("DISPLAY", (":" + *display).c_str(), 1);
    auto bus =
        session->launchForAnswer({"dbus-daemon", "--session", "--nofork", "--print-address={fd}"});
    if (!bus || bus->empty()) {
        whyNot = "the session bus did not start";
        return nullptr;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", bus->c_str(), 1);
    return session;
}

// Sends SIGTERM to the whole group, then every 50 ms reaps finished children and probes the group
// with signal 0. Reaping comes first because zombies still count as members. After 5 s it sends
// SIGKILL, waits 100 ms and reaps once more.
void DesktopSession::stopAll() {
    if (group_ == 0) return;
    kill(-group_, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + 5s;
    for (;;) {
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        if (kill(-group_, 0) != 0) break;
        if (std::chrono::steady_clock::now() > end) {
            kill(-group_, SIGKILL);
            std::this_thread::sleep_for(100ms);
            while (waitpid(-1, nullptr, WNOHANG) > 0) {
            }
            break;
        }
        std::this_thread::sleep_for(50ms);
    }
    // Reset so that a second call does nothing.
    group_ = 0;
}

DesktopSession::~DesktopSession() {
    stopAll();
    for (const auto& [name, value] : savedEnvironment_) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
    std::error_code ignored;
    // home_ is empty when start failed before mkdtemp succeeded. Removal errors are ignored.
    if (!home_.empty()) std::filesystem::remove_all(home_, ignored);
}

}  // namespace kelto::test_support
