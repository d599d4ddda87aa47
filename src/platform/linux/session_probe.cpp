#include "platform/linux/session_probe.h"

#include <poll.h>
#include <wayland-client.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <cstdlib>

namespace kelto::platform {
namespace {

struct Probe {
    std::set<std::string, std::less<>> globals;
    bool done = false;
};

void onGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
    static_cast<Probe*>(data)->globals.insert(interface);
}
void onGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {onGlobal, onGlobalRemove};

void onSyncDone(void* data, wl_callback* callback, uint32_t) {
    wl_callback_destroy(callback);
    static_cast<Probe*>(data)->done = true;
}
const wl_callback_listener kSyncListener = {onSyncDone};

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !value[0]) return std::nullopt;
    return std::string(value);
}

}  // namespace

std::optional<std::set<std::string, std::less<>>> advertisedWaylandGlobals(
    std::chrono::milliseconds patience) {
    if (!environment("WAYLAND_DISPLAY")) return std::nullopt;
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return std::nullopt;
    Probe probe;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &probe);
    wl_callback* sync = wl_display_sync(display);
    wl_callback_add_listener(sync, &kSyncListener, &probe);
    // A round trip with a limit: a compositor that does not answer must not hold up the start.
    const auto end = std::chrono::steady_clock::now() + patience;
    bool failed = false;
    while (!probe.done && !failed) {
        while (wl_display_prepare_read(display) != 0) wl_display_dispatch_pending(display);
        wl_display_flush(display);
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        pollfd poller{wl_display_get_fd(display), POLLIN, 0};
        if (left.count() <= 0 || poll(&poller, 1, static_cast<int>(left.count())) != 1) {
            wl_display_cancel_read(display);
            failed = true;
            break;
        }
        if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0) {
            failed = true;
        }
    }
    if (!probe.done) wl_callback_destroy(sync);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (!probe.done) return std::nullopt;
    return probe.globals;
}

SessionFacts readSessionFacts(std::chrono::milliseconds patience) {
    SessionFacts facts;
    facts.sessionType = environment("XDG_SESSION_TYPE");
    facts.xDisplay = environment("DISPLAY").has_value();
    if (auto globals = advertisedWaylandGlobals(patience)) {
        facts.waylandReachable = true;
        facts.globals = std::move(*globals);
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface()) {
        for (const char* name : kDesktopBusNames) {
            if (bus.interface()->isServiceRegistered(QString::fromLatin1(name)).value()) {
                facts.busNames.insert(name);
            }
        }
    }
    return facts;
}

}  // namespace kelto::platform
