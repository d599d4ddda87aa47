#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "child_process.h"

extern char** environ;

namespace kelto::testing {

// A private X server on a display number it picks itself, for one test. When Xvfb is not
// installed or does not come up, `display()` is empty and `problem()` says why.
class XvfbServer {
public:
    explicit XvfbServer(const std::string& screen = "640x480x24") {
        int fds[2];
        if (pipe(fds) != 0) {
            problem_ = "could not make a pipe";
            return;
        }
        std::string fd = std::to_string(fds[1]);
        // No auto-repeat: a typing tool kept from a core between a key's press and its release
        // would type it again and again.
        const char* argv[] = {"Xvfb",   "-displayfd", fd.c_str(), "-screen",  "0",
                              screen.c_str(), "-nolisten", "tcp", "-noreset", "-r", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        int error =
            posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (error != 0) {
            pid_ = -1;
            problem_ = "Xvfb is not installed";
            close(fds[0]);
            return;
        }
        // The server writes its display number once it accepts clients.
        std::string number;
        pollfd poller{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&poller, 1, 30000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) {
            problem_ = "Xvfb did not start";
            stop();
            return;
        }
        display_ = ":" + number;
    }
    ~XvfbServer() { stop(); }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    const std::string& display() const { return display_; }
    const std::string& problem() const { return problem_; }
    pid_t pid() const { return pid_; }

    // Ends the server now, as when it crashes.
    void stop() {
        if (pid_ <= 0) return;
        endChild(pid_);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    std::string display_;
    std::string problem_;
};

}  // namespace kelto::testing
