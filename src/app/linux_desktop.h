#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/session_backend.h"
#include "shell/app_state.h"

class QDBusServiceWatcher;

namespace kelto {

namespace platform {
class Accessibility;
class DesktopPrivacySettings;
class FreedesktopNotifier;
class FrontWindowState;
class GnomeFrontWindow;
class KWinScriptWatch;
class MutterIdleMonitor;
class IdleClock;
class LastInputClock;
class LateWaylandGlobals;
class LinuxAutomationScripts;
class LinuxEventStore;
class LinuxSystemInfo;
class ApplicationCatalogue;
class LoginItem;
class DesktopApplicationIcons;
class DesktopApplications;
class DesktopEventSource;
class WaylandMonitor;
class Workspace;
class X11Display;
}  // namespace platform

// The Linux backends the program runs on: the session's windows and idle time (X11, or the
// Wayland desktop's own sources, chosen at start; a source found missing then is taken once the
// desktop's name or its compositor's answer comes), the login manager and the host's facts.
// Lives on the GUI thread.
class LinuxDesktop {
public:
    // Why the program's windows cannot be shown; none when they can. Needs no Qt application,
    // which could not start without a display either.
    static std::optional<std::string> displayProblem();
    // Chooses the backends from what the session offers and logs the choice; null when none
    // can be used, with the reason in `problem`.
    static std::unique_ptr<LinuxDesktop> open(std::string& problem);
    ~LinuxDesktop();

    AppState::Platform platform(const platform::UserDefaults& defaults) const;
    // Apps' icons, from the desktop files the workspace read.
    std::shared_ptr<const platform::DesktopApplicationIcons> applicationIcons() const {
        return applicationIcons_;
    }

    // The installed applications, from the same desktop files; the Ignore pane names and
    // offers them.
    std::shared_ptr<const platform::ApplicationCatalogue> applicationCatalogue() const {
        return applicationCatalogue_;
    }
    // Where calendar files are read from.
    static std::vector<std::string> calendarFolders();

private:
    LinuxDesktop() = default;
    bool openX11(std::string& problem);
    void openWayland(const platform::SessionBackend& backend);
    void startSources(const platform::SessionBackend& backend);
    // Takes the desktop's sources once its names or its compositor's answer come.
    void waitForTheDesktop();
    void takeMissing(const std::string& why);

    platform::SessionFacts facts_;
    platform::SessionBackend backend_;
    // While no source of front windows was found: a shell that is still coming up names itself
    // late, and a busy compositor answers late.
    std::unique_ptr<QDBusServiceWatcher> desktopNames_;
    std::unique_ptr<platform::LateWaylandGlobals> lateWayland_;
    std::shared_ptr<platform::X11Display> display_;
    // Read once at start, for the workspace and the icons alike.
    std::shared_ptr<const platform::DesktopApplications> applications_;
    std::shared_ptr<const platform::DesktopApplicationIcons> applicationIcons_;
    std::shared_ptr<const platform::ApplicationCatalogue> applicationCatalogue_;
    std::shared_ptr<platform::FrontWindowState> front_;
    std::unique_ptr<platform::WaylandMonitor> wayland_;
    std::unique_ptr<platform::GnomeFrontWindow> gnome_;
    std::unique_ptr<platform::KWinScriptWatch> kwin_;
    std::unique_ptr<platform::MutterIdleMonitor> mutterIdle_;
    std::shared_ptr<platform::LastInputClock> lastInput_;
    std::unique_ptr<platform::Workspace> workspace_;
    std::unique_ptr<platform::DesktopEventSource> systemEvents_;
    std::shared_ptr<platform::IdleClock> idleClock_;
    std::shared_ptr<platform::Accessibility> accessibility_;
    // The accessibility bus alone: the permission screens ask it, whatever reads the windows.
    std::shared_ptr<platform::DesktopPrivacySettings> privacySettings_;
    std::shared_ptr<platform::FreedesktopNotifier> notifier_;
    std::shared_ptr<platform::LinuxAutomationScripts> automation_;
    std::unique_ptr<platform::LinuxSystemInfo> systemInfo_;
    std::shared_ptr<platform::LinuxEventStore> eventStore_;
    std::shared_ptr<platform::LoginItem> loginItem_;
};

}  // namespace kelto
