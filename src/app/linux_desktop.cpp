#include "app/linux_desktop.h"

#include <QCoreApplication>
#include <QDBusServiceWatcher>
#include <QIcon>

#include <cstdlib>
#include <string_view>

#include "core/log.h"
#include "mainwindow/projects/undecided_notice.h"
#include "menubar/menu_bar_title.h"
#include "platform/linux/autostart_login_item.h"
#include "platform/linux/desktop_accessibility.h"
#include "platform/linux/desktop_application_catalogue.h"
#include "platform/linux/desktop_application_icons.h"
#include "platform/linux/desktop_applications.h"
#include "platform/linux/desktop_event_source.h"
#include "platform/linux/desktop_privacy_settings.h"
#include "platform/linux/freedesktop_notifier.h"
#include "platform/linux/front_window.h"
#include "platform/linux/front_window_workspace.h"
#include "platform/linux/gnome_front_window.h"
#include "platform/linux/kwin_script_watch.h"
#include "platform/linux/last_input_clock.h"
#include "platform/linux/linux_automation_scripts.h"
#include "platform/linux/linux_event_store.h"
#include "platform/linux/linux_system_info.h"
#include "platform/linux/logind_event_source.h"
#include "platform/linux/mutter_idle_monitor.h"
#include "platform/linux/session_probe.h"
#include "platform/linux/wayland_monitor.h"
#include "platform/linux/x11_display.h"
#include "platform/linux/x11_idle_clock.h"
#include "platform/linux/x11_workspace.h"

namespace kelto {
namespace {

// The desktop's icon theme; Adwaita where no platform theme names one.
std::string iconThemeName() {
    const QString name = QIcon::themeName();
    return name.isEmpty() ? std::string("Adwaita") : name.toStdString();
}

// Whether Qt shows the windows on an X display: unless told to use another platform, it
// does, through XWayland on a Wayland session.
bool windowsNeedX() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return !platform || !platform[0] || std::string_view(platform).starts_with("xcb");
}

}  // namespace

std::optional<std::string> LinuxDesktop::displayProblem() {
    if (!windowsNeedX()) return std::nullopt;
    const char* name = std::getenv("DISPLAY");
    if (!name || !name[0]) {
        return "DISPLAY is not set. Kelto shows its windows on an X display (X11, or XWayland "
               "on a Wayland desktop) and needs one to run.";
    }
    if (!platform::X11Display::open()) {
        return std::string("Could not connect to the X display \"") + name + "\".";
    }
    return std::nullopt;
}

std::unique_ptr<LinuxDesktop> LinuxDesktop::open(std::string& problem) {
    if (auto why = displayProblem()) {
        problem = *why;
        return nullptr;
    }
    std::unique_ptr<LinuxDesktop> desktop(new LinuxDesktop);
    // Watching before the facts are read: a name that comes in between is not missed.
    desktop->desktopNames_ = std::make_unique<QDBusServiceWatcher>();
    desktop->desktopNames_->setConnection(QDBusConnection::sessionBus());
    desktop->desktopNames_->setWatchMode(QDBusServiceWatcher::WatchForRegistration);
    for (const char* name : platform::kDesktopBusNames) {
        desktop->desktopNames_->addWatchedService(QString::fromLatin1(name));
    }
    desktop->facts_ = platform::readSessionFacts();
    const auto backend = platform::chooseSessionBackend(desktop->facts_);
    desktop->backend_ = backend;
    log("app")->info("{}", platform::describe(backend));

    // Read once at start, for the workspace and the icons alike.
    desktop->applications_ = std::make_shared<const platform::DesktopApplications>(
        platform::DesktopApplications::standardFolders());
    desktop->applicationIcons_ = std::make_shared<const platform::DesktopApplicationIcons>(
        desktop->applications_, std::make_shared<const platform::IconTheme>(
                                    platform::IconTheme::Folders::standard(), iconThemeName()));
    desktop->applicationCatalogue_ =
        std::make_shared<const platform::DesktopApplicationCatalogue>(desktop->applications_);
    if (backend.windows == platform::WindowSource::x11) {
        if (!desktop->openX11(problem)) return nullptr;
    } else {
        desktop->openWayland(backend);
    }
    if (backend.windows == platform::WindowSource::none) {
        desktop->waitForTheDesktop();
    } else {
        desktop->desktopNames_.reset();
    }
    // Asked only of an X server that manages the displays' power: XWayland's power state says
    // nothing of the compositor's outputs, and a server without it has nothing to tell.
    platform::DesktopEventSource::DisplaySleep displaysAsleep;
    if (auto display = desktop->display_; display && display->managesDisplayPower()) {
        displaysAsleep = [display] { return display->displaysAsleep(); };
    }
    desktop->systemEvents_ = std::make_unique<platform::DesktopEventSource>(
        new platform::LogindEventSource, QDBusConnection::sessionBus(), std::move(displaysAsleep));
    desktop->privacySettings_ = std::make_shared<platform::DesktopPrivacySettings>();
    desktop->notifier_ = std::make_shared<platform::FreedesktopNotifier>();
    desktop->automation_ = std::make_shared<platform::LinuxAutomationScripts>();
    desktop->systemInfo_ = std::make_unique<platform::LinuxSystemInfo>();
    desktop->eventStore_ =
        std::make_shared<platform::LinuxEventStore>(platform::LinuxEventStore::Folders::standard());
    desktop->loginItem_ = std::make_shared<platform::AutostartLoginItem>(
        platform::AutostartLoginItem::standardFolder(),
        std::vector<std::string>{QCoreApplication::applicationFilePath().toStdString()});
    return desktop;
}

bool LinuxDesktop::openX11(std::string& problem) {
    auto display = platform::X11Display::open();
    // Application switches come on a connection of their own.
    auto events = platform::X11Display::open();
    if (!display || !events) {
        const char* name = std::getenv("DISPLAY");
        problem = std::string("Could not connect to the X display \"") + (name ? name : "") + "\".";
        return false;
    }
    display_ = display;
    workspace_ =
        std::make_unique<platform::X11Workspace>(display, std::move(events), applications_);
    idleClock_ = std::make_shared<platform::X11IdleClock>(display);
    accessibility_ = platform::desktopAccessibility(display);
    return true;
}

void LinuxDesktop::openWayland(const platform::SessionBackend& backend) {
    front_ = std::make_shared<platform::FrontWindowState>();
    lastInput_ = std::make_shared<platform::LastInputClock>();
    idleClock_ = lastInput_;
    startSources(backend);
    workspace_ = std::make_unique<platform::FrontWindowWorkspace>(front_, applications_);
    accessibility_ = platform::frontWindowDesktopAccessibility(front_);
}

void LinuxDesktop::startSources(const platform::SessionBackend& backend) {
    using platform::IdleSource;
    using platform::WindowSource;
    const bool idleFromCompositor =
        backend.idle == IdleSource::extIdleNotifier || backend.idle == IdleSource::kdeIdle;
    if (backend.windows == WindowSource::wlroots || idleFromCompositor) {
        wayland_ = std::make_unique<platform::WaylandMonitor>(
            backend.windows == WindowSource::wlroots ? front_ : nullptr, backend.idle,
            idleFromCompositor ? lastInput_ : nullptr);
    }
    if (backend.windows == WindowSource::gnome) {
        gnome_ =
            std::make_unique<platform::GnomeFrontWindow>(front_, QDBusConnection::sessionBus());
    } else if (backend.windows == WindowSource::kde) {
        kwin_ = std::make_unique<platform::KWinScriptWatch>(front_, QDBusConnection::sessionBus());
    }
    if (backend.idle == IdleSource::mutterIdleMonitor) {
        mutterIdle_ = std::make_unique<platform::MutterIdleMonitor>(lastInput_,
                                                                    QDBusConnection::sessionBus());
    }
}

void LinuxDesktop::waitForTheDesktop() {
    QObject::connect(desktopNames_.get(), &QDBusServiceWatcher::serviceRegistered,
                     [this](const QString& name) {
                         facts_.busNames.insert(name.toStdString());
                         takeMissing(name.toStdString() + " came on the session bus");
                     });
    if (!facts_.waylandReachable && facts_.sessionType != "x11") {
        lateWayland_ = std::make_unique<platform::LateWaylandGlobals>(
            [this](platform::WaylandGlobals globals) {
                facts_.waylandReachable = true;
                facts_.globals = std::move(globals);
                takeMissing("The Wayland compositor answered late");
            });
    }
}

void LinuxDesktop::takeMissing(const std::string& why) {
    const auto choice = platform::chooseSessionBackend(facts_);
    // Only what is still missing is taken: a source once running stays.
    platform::SessionBackend added;
    if (backend_.windows == platform::WindowSource::none) added.windows = choice.windows;
    if (backend_.idle == platform::IdleSource::none) added.idle = choice.idle;
    // The X display's windows are read by a workspace of their own, chosen at start or never.
    if (added.windows == platform::WindowSource::x11) added.windows = platform::WindowSource::none;
    if (added.idle == platform::IdleSource::x11ScreenSaver) added.idle = platform::IdleSource::none;
    if (added == platform::SessionBackend{}) return;
    if (added.windows != platform::WindowSource::none) backend_.windows = added.windows;
    if (added.idle != platform::IdleSource::none) backend_.idle = added.idle;
    log("app")->info("{}. {}", why, platform::describe(backend_));
    startSources(added);
}

LinuxDesktop::~LinuxDesktop() = default;

std::vector<std::string> LinuxDesktop::calendarFolders() {
    const auto folders = platform::LinuxEventStore::Folders::standard();
    return {folders.programCalendars.string(), folders.desktopCalendars.string()};
}

AppState::Platform LinuxDesktop::platform(const platform::UserDefaults& defaults) const {
    // No application on Linux takes scripted commands, so no automation target is installed.
    return {.workspace = *workspace_,
            .systemEvents = *systemEvents_,
            .idleClock = idleClock_,
            .accessibility = accessibility_,
            .automation = automation_,
            .systemInfo = *systemInfo_,
            .defaults = defaults,
            .eventStore = eventStore_,
            .permissions = {.accessibility = accessibility_,
                            .settings = privacySettings_,
                            .isInstalled = [](const std::string&) { return false; }},
            .notifier = notifier_,
            .menuBarTitle = menuBarTitleStep(defaults),
            .loginItem = loginItem_,
            .calendarFolders = calendarFolders(),
            .applications =
                std::make_shared<const platform::DesktopApplicationCatalogue>(applications_),
            .undecidedNotice = [](AppDatabase& database,
                                  const std::vector<RuleSet::Undecided>& undecided) {
                return undecidedNotice(database, undecided);
            }};
}

}  // namespace kelto
