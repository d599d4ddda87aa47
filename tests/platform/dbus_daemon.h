/*
 * Starts a private dbus-daemon for a test and learns its address through a pipe. The constructor
 * spawns the daemon with the write end of a pipe as its --print-address descriptor and reads one
 * line from the read end, recording a problem when any step fails. The destructor ends and reaps
 * the daemon when one was spawned. Copying is deleted, so no two objects end the same process.
 */
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "child_process.h"

extern char** environ;

namespace kelto::testing {

// A private message bus for one test. When dbus-daemon is not installed or does not come up,
// `address()` is empty and `problem()` says why.
class DBusDaemon {
public:
    DBusDaemon() {
        int fds[2];
        if (pipe(fds) != 0) {
            problem_ = "could not make a pipe";
            return;
        }
        // The daemon writes its address and a newline to this descriptor, which it inherits across
        // the spawn.
        std::string printAddress = "--print-address=" + std::to_string(fds[1]);
        const char* argv[] = {"dbus-daemon", "--session",          "--nofork",
                              "--nosyslog",  printAddress.c_str(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child keeps only the write end. Its stderr goes to /dev/null.
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        int error = posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, const_cast<char**>(argv),
                                 environ);
        posix_spawn_file_actions_destroy(&actions);
        // Once the parent's write end is closed, the read end sees end-of-file if the daemon exits
        // without printing, which ends the loop instead of waiting out the timeout.
        close(fds[1]);
        if (error != 0) {
            pid_ = -1;
            problem_ = "dbus-daemon is not installed";
            close(fds[0]);
            return;
        }
        pollfd poller{fds[0], POLLIN, 0};
        char c = 0;
        // Reads one byte at a time up to the newline, each poll waiting at most 30 seconds. A
        // timeout, end-of-file or error keeps whatever was read so far.
        while (poll(&poller, 1, 30000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') {
            address_ += c;
        }
        close(fds[0]);
        if (address_.empty()) problem_ = "dbus-daemon did not start";
    }
    ~DBusDaemon() {
        // pid_ stays -1 when spawning failed, so there is nothing to end.
        if (pid_ <= 0) return;
        endChild(pid_);
    }
    DBusDaemon(const DBusDaemon&) = delete;
    DBusDaemon& operator=(const DBusDaemon&) = delete;

    const std::string& address() const { return address_; }
    const std::string& problem() const { return problem_; }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    std::string address_;
    std::string problem_;
};

}  // namespace kelto::testing
