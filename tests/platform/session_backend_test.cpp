#include <gtest/gtest.h>

#include "platform/linux/session_backend.h"

namespace kelto::platform {
namespace {

struct Case {
    const char* name;
    SessionFacts facts;
    SessionBackend expected;
};

constexpr const char* kToplevels = "zwlr_foreign_toplevel_manager_v1";
constexpr const char* kExtIdle = "ext_idle_notifier_v1";
constexpr const char* kKdeIdle = "org_kde_kwin_idle";

TEST(SessionBackend, ChoosesTheSourcesTheSessionOffers) {
    const Case cases[] = {
        {"X11 session", {.sessionType = "x11", .xDisplay = true},
         {WindowSource::x11, IdleSource::x11ScreenSaver}},
        // A nested compositor's socket inside an X11 session does not make it a Wayland one.
        {"X11 session with a Wayland socket",
         {.sessionType = "x11", .waylandReachable = true, .xDisplay = true,
          .globals = {kToplevels}},
         {WindowSource::x11, IdleSource::x11ScreenSaver}},
        {"Sway 1.7",
         {.sessionType = "wayland", .waylandReachable = true, .xDisplay = true,
          .globals = {kToplevels, kKdeIdle}},
         {WindowSource::wlroots, IdleSource::kdeIdle}},
        {"newer wlroots: the standard idle protocol first",
         {.sessionType = "wayland", .waylandReachable = true,
          .globals = {kToplevels, kKdeIdle, kExtIdle}},
         {WindowSource::wlroots, IdleSource::extIdleNotifier}},
        {"wlroots without an idle protocol",
         {.waylandReachable = true, .globals = {kToplevels}},
         {WindowSource::wlroots, IdleSource::none}},
        // Started from a terminal the session type may be missing; the socket tells.
        {"no session type, Wayland reachable",
         {.waylandReachable = true, .xDisplay = true, .globals = {kToplevels, kExtIdle}},
         {WindowSource::wlroots, IdleSource::extIdleNotifier}},
        {"Plasma 6", {.sessionType = "wayland", .waylandReachable = true, .xDisplay = true,
                      .globals = {kExtIdle, kKdeIdle}, .busNames = {"org.kde.KWin"}},
         {WindowSource::kde, IdleSource::extIdleNotifier}},
        {"KWin without an idle protocol",
         {.sessionType = "wayland", .waylandReachable = true, .busNames = {"org.kde.KWin"}},
         {WindowSource::kde, IdleSource::none}},
        {"GNOME", {.sessionType = "wayland", .waylandReachable = true, .xDisplay = true,
                   .busNames = {"org.gnome.Shell", "org.gnome.Mutter.IdleMonitor"}},
         {WindowSource::gnome, IdleSource::mutterIdleMonitor}},
        {"Mutter without its shell",
         {.sessionType = "wayland", .waylandReachable = true,
          .busNames = {"org.gnome.Mutter.IdleMonitor"}},
         {WindowSource::gnome, IdleSource::mutterIdleMonitor}},
        // XWayland's screen saver counts only input to X windows.
        {"unknown compositor with XWayland",
         {.sessionType = "wayland", .waylandReachable = true, .xDisplay = true},
         {WindowSource::x11, IdleSource::none}},
        {"unknown compositor with an idle protocol",
         {.sessionType = "wayland", .waylandReachable = true, .globals = {kExtIdle}},
         {WindowSource::none, IdleSource::extIdleNotifier}},
        // A Wayland session whose compositor does not answer: the X display is all there is.
        {"Wayland session, compositor unreachable",
         {.sessionType = "wayland", .xDisplay = true},
         {WindowSource::x11, IdleSource::x11ScreenSaver}},
        {"nothing", {}, {WindowSource::none, IdleSource::none}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chooseSessionBackend(c.facts), c.expected) << c.name;
    }
}

TEST(SessionBackend, DescribesTheChoiceInOneLine) {
    EXPECT_EQ(describe({WindowSource::wlroots, IdleSource::kdeIdle}),
              "Front windows come from the compositor's toplevel list, idle time from "
              "org_kde_kwin_idle");
}

}  // namespace
}  // namespace kelto::platform
