#pragma once

#include <memory>
#include <optional>
#include <string>

#include "shell/app_state.h"

namespace kelto {

namespace platform {
class Accessibility;
class DesktopPrivacySettings;
class FreedesktopNotifier;
class LinuxAutomationScripts;
class LinuxEventStore;
class LinuxSystemInfo;
class DesktopApplicationIcons;
class DesktopApplications;
class DesktopEventSource;
class X11Display;
class X11IdleClock;
class X11Workspace;
}  // namespace platform

// The Linux backends the program runs on: the X11 desktop, the login manager and the host's
// facts. Lives on the GUI thread.
class LinuxDesktop {
public:
    // Why the X display of $DISPLAY cannot be used; none when it can. Needs no Qt application,
    // which could not start without a display either.
    static std::optional<std::string> displayProblem();
    // Connects to the X display of $DISPLAY; null when there is none, with the reason in
    // `problem`.
    static std::unique_ptr<LinuxDesktop> open(std::string& problem);
    ~LinuxDesktop();

    AppState::Platform platform(const platform::UserDefaults& defaults) const;
    // Apps' icons, from the desktop files the workspace read.
    std::shared_ptr<const platform::DesktopApplicationIcons> applicationIcons() const {
        return applicationIcons_;
    }

private:
    LinuxDesktop() = default;

    std::shared_ptr<platform::X11Display> display_;
    // Read once at start, for the workspace and the icons alike.
    std::shared_ptr<const platform::DesktopApplications> applications_;
    std::shared_ptr<const platform::DesktopApplicationIcons> applicationIcons_;
    std::unique_ptr<platform::X11Workspace> workspace_;
    std::unique_ptr<platform::DesktopEventSource> systemEvents_;
    std::shared_ptr<platform::X11IdleClock> idleClock_;
    std::shared_ptr<platform::Accessibility> accessibility_;
    // The accessibility bus alone: the permission screens ask it, whatever reads the windows.
    std::shared_ptr<platform::DesktopPrivacySettings> privacySettings_;
    std::shared_ptr<platform::FreedesktopNotifier> notifier_;
    std::shared_ptr<platform::LinuxAutomationScripts> automation_;
    std::unique_ptr<platform::LinuxSystemInfo> systemInfo_;
    std::shared_ptr<platform::LinuxEventStore> eventStore_;
};

}  // namespace kelto
