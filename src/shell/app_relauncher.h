#pragma once

#include <QStringList>

#include <functional>
#include <string>
#include <sys/types.h>

namespace kelto {

// Ends the running program and starts it again: a detached shell waits until this process has
// gone, then starts the executable anew, so two copies never run side by side.
class AppRelauncher {
public:
    struct Command {
        QString program;
        QStringList arguments;
    };

    // The waiter for process `pid`; the executable path travels as the script's first
    // parameter, never as part of the script.
    static Command command(pid_t pid, const QString& executable, const QString& shell = "/bin/sh");

    // Starts the waiter for this process and then calls `quit`; when the shell cannot be
    // started, logs "Could not relaunch: …" and returns false without quitting.
    static bool relaunch(const std::function<void()>& quit, const QString& shell = "/bin/sh");
    // The same for any process and executable.
    static bool relaunch(pid_t pid, const QString& executable, const std::function<void()>& quit,
                         const QString& shell);
};

}  // namespace kelto
