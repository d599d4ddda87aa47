#include <QApplication>

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/kelto_app.h"
#include "app/linux_desktop.h"
#include "core/log.h"
#include "platform/linux/desktop_application_icons.h"
#include "platform/qt/settings_user_defaults.h"
#include "shell/instance_channel.h"
#include "shell/instance_lock.h"
#include "shell/kit/app_icon_view.h"
#include "shell/quit_signals.h"
#include "storage/app_database.h"
#include "tracking/tracking_engine.h"

namespace {

// How long quitting waits for background work, which stops at its next step once asked: the
// program is gone within two seconds whatever runs.
constexpr std::chrono::milliseconds kQuitWait{1500};

// The data folder, created when missing; none when it cannot be, in which case the database
// cannot be opened either and the start-up reports that.
std::optional<std::filesystem::path> dataFolder() {
    try {
        auto folder = kelto::AppDatabase::defaultLocation().parent_path();
        kelto::AppDatabase::createPrivateFolders(folder);
        return folder;
    } catch (const std::exception& e) {
        kelto::log("app")->warn("No data folder: {}", e.what());
        return std::nullopt;
    }
}

// Starts the program again as this same process, which the user's terminal, session or service
// manager still knows by its id; returns only when that fails.
void startAgainInPlace(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::fflush(nullptr);
    ::execv("/proc/self/exe", argv.data());
    std::fprintf(stderr, "kelto: could not start again: %s\n", std::strerror(errno));
}

// The program's run; `again` is set when it is to start again in this process.
int run(int argc, char* argv[], const std::vector<std::string>& arguments, bool& again) {
    // The application object needs the display too, and would end the process without a word.
    if (auto problem = kelto::LinuxDesktop::displayProblem()) {
        std::fprintf(stderr, "kelto: %s\n", problem->c_str());
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kelto");
    QApplication::setDesktopFileName("kelto");
    // The program lives in the tray: closing its last window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    auto folder = dataFolder();
    std::optional<kelto::InstanceLock> lock;
    if (folder) {
        auto acquired = kelto::InstanceLock::acquire(*folder / "kelto.lock");
        if (auto* refusal = std::get_if<kelto::InstanceLock::Refusal>(&acquired)) {
            if (refusal->failure == kelto::InstanceLock::Failure::heldByAnother) {
                // The running copy shows its main window instead.
                if (kelto::InstanceChannel::askRunningCopyToShow(*folder)) {
                    std::printf("Kelto is already running; its window was brought to the front.\n");
                    return 0;
                }
                std::fprintf(stderr, "kelto: %s; this one exits.\n", refusal->message.c_str());
                return 1;
            }
            kelto::log("app")->warn("{}", refusal->message);
        } else {
            lock.emplace(std::move(std::get<kelto::InstanceLock>(acquired)));
        }
    }

    std::string problem;
    auto desktop = kelto::LinuxDesktop::open(problem);
    if (!desktop) {
        std::fprintf(stderr, "kelto: %s\n", problem.c_str());
        return 1;
    }
    // Apps' icons come from their desktop files, found where the workspace finds them.
    kelto::kit::AppIcons::setSource(desktop->applicationIcons());

    kelto::platform::SettingsUserDefaults defaults;
    kelto::QuitSignals quitSignals;
    kelto::KeltoApp keltoApp(desktop->platform(defaults), defaults);
    // A signal the window's thread never comes to (a file or a server that does not answer)
    // still ends the program: the open segment and the preferences are saved off that thread.
    kelto::TrackingEngine* tracking = keltoApp.state().tracking();
    quitSignals.setLastWords(
        [trackingWords = tracking ? tracking->lastWords() : nullptr,
         &defaults](std::chrono::steady_clock::time_point deadline) {
            if (trackingWords) trackingWords(deadline);
            defaults.flush(deadline);
        });
    kelto::InstanceChannel channel;
    if (lock) {
        channel.listen(*folder);
        QObject::connect(&channel, &kelto::InstanceChannel::showRequested, &keltoApp,
                         &kelto::KeltoApp::showMainWindow);
    }
    keltoApp.start();
    const int status = app.exec();
    again = keltoApp.startsAgain();
    // Work on the background pool uses the database, which goes with the program object.
    if (!keltoApp.finishQuitting(kQuitWait)) {
        // Closing the database under work still running would crash; ending the process
        // leaves the database as its last commit (the write-ahead log keeps it whole).
        // The preferences set last are saved on a thread of their own, not ended with it.
        defaults.flush(std::chrono::steady_clock::now() + kQuitWait / 4);
        if (again) startAgainInPlace(arguments);
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}

}  // namespace

int main(int argc, char* argv[]) {
    // The application object may take its own options out of argv.
    const std::vector<std::string> arguments(argv, argv + argc);
    bool again = false;
    const int status = run(argc, argv, arguments, again);
    if (again) startAgainInPlace(arguments);
    return status;
}
