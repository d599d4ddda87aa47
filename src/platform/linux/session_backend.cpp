#include "platform/linux/session_backend.h"

namespace kelto::platform {
namespace {

constexpr const char* kToplevelManager = "zwlr_foreign_toplevel_manager_v1";
constexpr const char* kExtIdleNotifier = "ext_idle_notifier_v1";
constexpr const char* kKdeIdle = "org_kde_kwin_idle";

// The idle protocols in the order they are preferred; none when the compositor offers neither.
std::optional<IdleSource> waylandIdle(const SessionFacts& facts) {
    if (facts.globals.contains(kExtIdleNotifier)) return IdleSource::extIdleNotifier;
    if (facts.globals.contains(kKdeIdle)) return IdleSource::kdeIdle;
    return std::nullopt;
}

SessionBackend waylandSession(const SessionFacts& facts) {
    auto idle = waylandIdle(facts);
    if (facts.globals.contains(kToplevelManager)) {
        return {WindowSource::wlroots, idle.value_or(IdleSource::none)};
    }
    if (facts.busNames.contains("org.kde.KWin")) {
        return {WindowSource::kde, idle.value_or(IdleSource::none)};
    }
    if (facts.busNames.contains("org.gnome.Mutter.IdleMonitor")) {
        return {WindowSource::gnome, IdleSource::mutterIdleMonitor};
    }
    if (facts.busNames.contains("org.gnome.Shell")) {
        return {WindowSource::gnome, idle.value_or(IdleSource::none)};
    }
    // XWayland's own idle clock counts only input to X windows: a user typing in a native
    // window would look away.
    return {facts.xDisplay ? WindowSource::x11 : WindowSource::none,
            idle.value_or(IdleSource::none)};
}

const char* windowsText(WindowSource source) {
    switch (source) {
        case WindowSource::x11: return "the X display's active window";
        case WindowSource::wlroots: return "the compositor's toplevel list";
        case WindowSource::gnome: return "the accessibility bus's active frame";
        case WindowSource::kde: return "a KWin script";
        case WindowSource::none: return "nothing (no display)";
    }
    return "";
}

const char* idleText(IdleSource source) {
    switch (source) {
        case IdleSource::x11ScreenSaver: return "the X screen saver";
        case IdleSource::extIdleNotifier: return "ext_idle_notifier_v1";
        case IdleSource::kdeIdle: return "org_kde_kwin_idle";
        case IdleSource::mutterIdleMonitor: return "org.gnome.Mutter.IdleMonitor";
        case IdleSource::none: return "nothing (the user counts as present)";
    }
    return "";
}

}  // namespace

SessionBackend chooseSessionBackend(const SessionFacts& facts) {
    const bool x11Session = facts.sessionType == "x11";
    if (facts.waylandReachable && !x11Session) return waylandSession(facts);
    if (facts.xDisplay) return {WindowSource::x11, IdleSource::x11ScreenSaver};
    return {};
}

std::string describe(const SessionBackend& backend) {
    return std::string("Front windows come from ") + windowsText(backend.windows) +
           ", idle time from " + idleText(backend.idle);
}

}  // namespace kelto::platform
