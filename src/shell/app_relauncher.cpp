/*
 * Builds a shell command that waits for a process to end and then runs the executable, and starts
 * it detached before asking the program to quit.
 */
#include "shell/app_relauncher.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

#include "core/log.h"

namespace kelto {

AppRelauncher::Command AppRelauncher::command(pid_t pid, const QString& executable,
                                              const QString& shell) {
    // "$1" is expanded inside double quotes by the shell: no character of the path can change
    // what the script does.
    const QString script = QStringLiteral(
                               "while kill -0 %1 2>/dev/null; do sleep 0.2; done; exec \"$1\"")
                               .arg(pid);
    // After -c and the script, "relaunch" becomes $0 and the executable $1; kill -0 only tests
    // that the process exists, every 0.2 s.
    return {shell, {QStringLiteral("-c"), script, QStringLiteral("relaunch"), executable}};
}

bool AppRelauncher::relaunch(const std::function<void()>& quit, const QString& shell) {
    return relaunch(getpid(), QCoreApplication::applicationFilePath(), quit, shell);
}

bool AppRelauncher::relaunch(pid_t pid, const QString& executable,
                             const std::function<void()>& quit, const QString& shell) {
    const Command waiter = command(pid, executable, shell);
    QProcess process;
    process.setProgram(waiter.program);
    process.setArguments(waiter.arguments);
    // Standard input comes from the null device, so the detached shell reads nothing from a
    // terminal.
    process.setStandardInputFile(QProcess::nullDevice());
    if (!process.startDetached()) {
        log("app")->error("Could not relaunch: {}", process.errorString().toStdString());
        return false;
    }
    // Quits only after the waiter runs, so it is already polling when this process ends.
    quit();
    return true;
}

}  // namespace kelto
