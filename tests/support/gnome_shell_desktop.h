#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QString>
#include <QVariant>

#include <csignal>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dbus_daemon.h"
#include "platform/qt_application.h"
#include "support/child_program.h"
#include "support/mutter_desktop.h"
#include "support/scoped_environment.h"
#include "support/test_desktop.h"

namespace kelto::testing {

// A headless GNOME Shell for one test, without the overview, with a session bus, the
// accessibility bus, and a system bus of its own where a stand-in login manager answers (the
// shell does not start without one). A shell with no input device activates no window, so the
// desktop holds a keyboard of Mutter's remote desktop from the start: windows are activated as
// they map and `pressKeys` switches between them. Programs are ended by their own ids, the
// shell and the buses last. When something is missing or does not come up, `problem()` says
// what and the rest is not started.
class GnomeShellDesktop : public TestDesktop {
public:
    static constexpr std::uint32_t kAlt = 0xffe9;    // XK_Alt_L
    static constexpr std::uint32_t kShift = 0xffe1;  // XK_Shift_L
    static constexpr std::uint32_t kEscape = 0xff1b;  // XK_Escape

    // `loginManager`: the stand-in login manager's program, given the system bus's address.
    explicit GnomeShellDesktop(const std::filesystem::path& loginManager) {
        if (!prepare({"gnome-shell", "dbus-send"}, "gnome-shell")) return;
        systemBus_ = std::make_unique<DBusDaemon>();
        if (systemBus_->address().empty()) {
            problem_ = systemBus_->problem();
            return;
        }
        // Session modes are looked up in the data folders, not the user's own.
        const auto modes = folder_ / "share/gnome-shell/modes";
        std::filesystem::create_directories(modes);
        std::ofstream(modes / "kelto.json") << R"({"parentMode": "user", "hasOverview": false})";
        wayland_ = (folder_ / "wayland-kelto").string();
        // What the session bus starts for the shell lives in the desktop's folder too.
        setActivationEnvironment();

        loginManager_ = std::make_unique<ChildProgram>(
            std::vector<std::string>{loginManager.string(), systemBus_->address()},
            baseEnvironment(), log_.string());
        if (!waitUntil(
                [&] { return busHasOwner("org.freedesktop.login1", systemBus_->address()); })) {
            problem_ = "the stand-in login manager did not start (package python3-gi)";
            return;
        }
        accessibility_ = std::make_unique<ChildProgram>(
            std::vector<std::string>{"/usr/libexec/at-spi-bus-launcher"}, baseEnvironment(),
            log_.string());
        if (!waitUntil([&] { return busHasOwner("org.a11y.Bus"); })) {
            problem_ = "the accessibility bus did not start (package at-spi2-core)";
            return;
        }
        shell_ = std::make_unique<ChildProgram>(
            std::vector<std::string>{"gnome-shell", "--headless", "--wayland", "--no-x11",
                                     "--virtual-monitor", "1280x800", "--wayland-display",
                                     "wayland-kelto", "--mode=kelto"},
            baseEnvironment(), log_.string());
        // The shell's own word that its start is over (windows mapped before may stay behind),
        // and the names a program tells GNOME by, which the shell asks for without waiting.
        const bool started = waitUntil(
            [&] {
                return std::filesystem::exists(wayland_) &&
                       busHasOwner("org.gnome.Mutter.RemoteDesktop") &&
                       logHas("GNOME Shell started at") &&
                       busHasOwner("org.gnome.Mutter.IdleMonitor") &&
                       busHasOwner("org.gnome.Shell");
            },
            std::chrono::seconds(60));
        if (!started) {
            problem_ = "gnome-shell did not start";
            return;
        }
        if (!startKeyboard()) problem_ = "Mutter's remote desktop gave no keyboard";
    }
    ~GnomeShellDesktop() override {
        programs_.clear();
        if (!remoteName_.isEmpty()) QDBusConnection::disconnectFromBus(remoteName_);
        shell_.reset();
        accessibility_.reset();
        loginManager_.reset();
    }

    // What puts a program on a desktop of Mutter's, and the desktop's system bus.
    ScopedEnvironment::Values variables() const override {
        auto values = mutterVariables(wayland_, busAddress());
        values.emplace_back("DBUS_SYSTEM_BUS_ADDRESS",
                            systemBus_ ? std::optional(systemBus_->address()) : std::nullopt);
        return values;
    }

    // Stops the shell, compositor and all, as a machine too busy to run it would, or lets it
    // go on; false when the shell is not running.
    bool holdShell(bool held) const { return shell_ && shell_->signal(held ? SIGSTOP : SIGCONT); }

    // Presses the keys (X keysyms) in order and lets them go in reverse, as a person types a
    // shortcut; false when the shell refused one.
    bool pressKeys(std::initializer_list<std::uint32_t> keysyms) const {
        bool sent = true;
        for (auto key : keysyms) sent = sent && keysym(key, true);
        for (auto key = std::rbegin(keysyms); key != std::rend(keysyms); ++key) {
            sent = keysym(*key, false) && sent;
        }
        return sent;
    }

private:
    std::vector<std::string> baseEnvironment() const {
        return environmentWith(
            {"XDG_RUNTIME_DIR=" + folder_.string(), "HOME=" + folder_.string(),
             "XDG_CONFIG_HOME=" + (folder_ / "config").string(),
             "XDG_DATA_HOME=" + (folder_ / "data").string(),
             "XDG_CACHE_HOME=" + (folder_ / "cache").string(),
             "XDG_DATA_DIRS=" + (folder_ / "share").string() + ":/usr/local/share:/usr/share",
             "GSETTINGS_BACKEND=memory", "DBUS_SESSION_BUS_ADDRESS=" + busAddress(),
             "DBUS_SYSTEM_BUS_ADDRESS=" + systemBus_->address(), "WAYLAND_DISPLAY", "DISPLAY",
             "AT_SPI_BUS_ADDRESS"});
    }

    void setActivationEnvironment() const {
        std::string pairs;
        for (const auto& entry : baseEnvironment()) {
            const auto at = entry.find('=');
            const auto name = entry.substr(0, at);
            if (name.starts_with("XDG_") || name == "HOME" || name == "GSETTINGS_BACKEND") {
                pairs += (pairs.empty() ? "" : ",") + name + "," + entry.substr(at + 1);
            }
        }
        outputOf(
            {"dbus-send", "--bus=" + busAddress(), "--type=method_call",
             "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
             "org.freedesktop.DBus.UpdateActivationEnvironment", "dict:string:string:" + pairs},
            environment());
    }

    bool logHas(const std::string& text) const {
        std::ifstream in(log_);
        std::stringstream contents;
        contents << in.rdbuf();
        return contents.str().find(text) != std::string::npos;
    }

    // A remote desktop session lives as long as the connection that made it; its keyboard
    // appears with the first key.
    bool startKeyboard() {
        qtApplication();
        remoteName_ = QString::fromStdString("remote-desktop-" + folder_.string());
        auto bus = QDBusConnection::connectToBus(QString::fromStdString(busAddress()), remoteName_);
        auto reply = bus.call(QDBusMessage::createMethodCall(
            "org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
            "org.gnome.Mutter.RemoteDesktop", "CreateSession"));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            return false;
        }
        session_ = reply.arguments().first().value<QDBusObjectPath>().path();
        return !session_.isEmpty() && sessionCall("Start", {}) && pressKeys({kShift});
    }

    bool keysym(std::uint32_t key, bool pressed) const {
        return sessionCall("NotifyKeyboardKeysym", {QVariant::fromValue(key), pressed});
    }

    bool sessionCall(const char* method, const QVariantList& arguments) const {
        auto message =
            QDBusMessage::createMethodCall("org.gnome.Mutter.RemoteDesktop", session_,
                                           "org.gnome.Mutter.RemoteDesktop.Session", method);
        message.setArguments(arguments);
        return QDBusConnection(remoteName_).call(message).type() == QDBusMessage::ReplyMessage;
    }

    std::unique_ptr<DBusDaemon> systemBus_;
    std::string wayland_;
    QString remoteName_;
    QString session_;
    std::unique_ptr<ChildProgram> loginManager_;
    std::unique_ptr<ChildProgram> accessibility_;
    std::unique_ptr<ChildProgram> shell_;
};

}  // namespace kelto::testing
