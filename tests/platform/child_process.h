#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelto::testing {

// Ends a child process and reaps it. A server may miss a SIGTERM that lands just before it
// goes to sleep (Xvfb then sleeps until its next timer, minutes away), so the signal is
// repeated, and after a few seconds the child is killed.
inline void endChild(pid_t pid) {
    for (int i = 0; i < 500; ++i) {
        if (i % 20 == 0) kill(pid, SIGTERM);
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        usleep(10 * 1000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

}  // namespace kelto::testing
