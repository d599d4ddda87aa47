#include <QApplication>

#include <cstdio>
#include <exception>
#include <optional>
#include <variant>

#include "app/linux_desktop.h"
#include "core/log.h"
#include "platform/qt/settings_user_defaults.h"
#include "shell/app_state.h"
#include "shell/instance_lock.h"
#include "shell/quit_signals.h"
#include "storage/app_database.h"

namespace {

// The lock beside the database; none when the folder is unusable, in which case the database
// cannot be opened either and there is nothing to protect.
std::optional<std::variant<kelto::InstanceLock, kelto::InstanceLock::Refusal>> lockDataFolder() {
    try {
        auto folder = kelto::AppDatabase::defaultLocation().parent_path();
        kelto::AppDatabase::createPrivateFolders(folder);
        return kelto::InstanceLock::acquire(folder / "kelto.lock");
    } catch (const std::exception& e) {
        kelto::log("app")->warn("No data folder: {}", e.what());
        return std::nullopt;
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    // The application object needs the display too, and would end the process without a word.
    if (auto problem = kelto::LinuxDesktop::displayProblem()) {
        std::fprintf(stderr, "kelto: %s\n", problem->c_str());
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kelto");
    // The program lives in the tray: closing its last window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    std::string problem;
    auto desktop = kelto::LinuxDesktop::open(problem);
    if (!desktop) {
        std::fprintf(stderr, "kelto: %s\n", problem.c_str());
        return 1;
    }

    auto lock = lockDataFolder();
    if (lock) {
        if (auto* refusal = std::get_if<kelto::InstanceLock::Refusal>(&*lock)) {
            if (refusal->failure == kelto::InstanceLock::Failure::heldByAnother) {
                std::fprintf(stderr, "kelto: %s; this one exits.\n", refusal->message.c_str());
                return 1;
            }
            kelto::log("app")->warn("{}", refusal->message);
        }
    }

    kelto::platform::SettingsUserDefaults defaults;
    kelto::QuitSignals quitSignals;
    kelto::AppState state(desktop->platform(defaults));
    return app.exec();
}
