/*
 * Feeds chooseSessionBackend a table of session facts and checks which window and idle sources it
 * picks, then checks the one-line description of a choice. The facts are the session type, whether
 * the Wayland compositor answers, whether an X display exists, the advertised Wayland globals and
 * the bus names. The cases fix an order of preference: a declared X11 session stays X11, and a
 * known desktop's bus name picks its own window source. The wlroots toplevel list comes next, and
 * an X display is the fallback for windows.
 */
#include <gtest/gtest.h>

#include "platform/linux/session_backend.h"

namespace kelto::platform {
namespace {

struct Case {
    const char* name;
    SessionFacts facts;
    SessionBackend expected;
};

// Global names as the compositor advertises them; a case lists those its compositor offers.
constexpr const char* kToplevels = "zwlr_foreign_toplevel_manager_v1";
constexpr const char* kExtIdle = "ext_idle_notifier_v1";
constexpr const char* kKdeIdle = "org_kde_kwin_idle";

using Names = std::set<std::string, std::less<>>;

// Gathers the five facts in one call so each table row reads as a single line; the sets are moved
// in.
SessionFacts session(std::optional<std::string> type, bool waylandReachable, bool xDisplay,
                     Names globals, Names busNames) {
    SessionFacts facts;
    facts.sessionType = std::move(type);
    facts.waylandReachable = waylandReachable;
    facts.xDisplay = xDisplay;
    facts.globals = std::move(globals);
    facts.busNames = std::move(busNames);
    return facts;
}

// Traced for Plasma 6: the bus name org.kde.KWin selects the kde window source, and with both idle
// globals present the standard ext_idle_notifier_v1 wins over org_kde_kwin_idle, as it does on
// newer wlroots.
TEST(SessionBackend, ChoosesTheSourcesTheSessionOffers) {
    const Case cases[] = {
        {"X11 session", session("x11", false, true, {}, {}),
         {WindowSource::x11, IdleSource::x11ScreenSaver}},
        // A nested compositor's socket inside an X11 session does not make it a Wayland one.
        {"X11 session with a Wayland socket",
         session("x11", true, true, {kToplevels}, {}),
         {WindowSource::x11, IdleSource::x11ScreenSaver}},
        {"Sway 1.7",
         session("wayland", true, true, {kToplevels, kKdeIdle}, {}),
         {WindowSource::wlroots, IdleSource::kdeIdle}},
        {"newer wlroots: the standard idle protocol first",
         session("wayland", true, false, {kToplevels, kKdeIdle, kExtIdle}, {}),
         {WindowSource::wlroots, IdleSource::extIdleNotifier}},
        {"wlroots without an idle protocol",
         session(std::nullopt, true, false, {kToplevels}, {}),
         {WindowSource::wlroots, IdleSource::none}},
        // Started from a terminal the session type may be missing; the socket tells.
        {"no session type, Wayland reachable",
         session(std::nullopt, true, true, {kToplevels, kExtIdle}, {}),
         {WindowSource::wlroots, IdleSource::extIdleNotifier}},
        {"Plasma 6", session("wayland", true, true, {kExtIdle, kKdeIdle}, {"org.kde.KWin"}),
         {WindowSource::kde, IdleSource::extIdleNotifier}},
        {"KWin without an idle protocol",
         session("wayland", true, false, {}, {"org.kde.KWin"}),
         {WindowSource::kde, IdleSource::none}},
        {"GNOME", session("wayland", true, true, {}, {"org.gnome.Shell", "org.gnome.Mutter.IdleMonitor"}),
         {WindowSource::gnome, IdleSource::mutterIdleMonitor}},
        {"Mutter without its shell",
         session("wayland", true, false, {}, {"org.gnome.Mutter.IdleMonitor"}),
         {WindowSource::gnome, IdleSource::mutterIdleMonitor}},
        // XWayland's screen saver counts only input to X windows.
        {"unknown compositor with XWayland",
         session("wayland", true, true, {}, {}),
         {WindowSource::x11, IdleSource::none}},
        {"unknown compositor with an idle protocol",
         session("wayland", true, false, {kExtIdle}, {}),
         {WindowSource::none, IdleSource::extIdleNotifier}},
        // A Wayland session whose compositor does not answer: the X display is all there is.
        {"Wayland session, compositor unreachable",
         session("wayland", false, true, {}, {}),
         {WindowSource::x11, IdleSource::x11ScreenSaver}},
        {"nothing", session(std::nullopt, false, false, {}, {}), {WindowSource::none, IdleSource::none}},
    };
    // Each failure names its case, since all rows share one assertion.
    for (const auto& c : cases) {
        EXPECT_EQ(chooseSessionBackend(c.facts), c.expected) << c.name;
    }
}

// describe names the window source in words and the idle source by its protocol name.
TEST(SessionBackend, DescribesTheChoiceInOneLine) {
    EXPECT_EQ(describe({WindowSource::wlroots, IdleSource::kdeIdle}),
              "Front windows come from the compositor's toplevel list, idle time from "
              "org_kde_kwin_idle");
}

}  // namespace
}  // namespace kelto::platform
