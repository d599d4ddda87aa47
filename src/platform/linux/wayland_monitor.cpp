#include "platform/linux/wayland_monitor.h"

#include <wayland-client.h>

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/log.h"
#include "platform/linux/front_window.h"
#include "platform/linux/idle_notification.h"
#include "platform/linux/last_input_clock.h"
#include "platform/linux/wlr_toplevels.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace kelto::platform {
namespace {

const char* idleInterface(IdleSource source) {
    switch (source) {
        case IdleSource::extIdleNotifier: return "ext_idle_notifier_v1";
        case IdleSource::kdeIdle: return "org_kde_kwin_idle";
        default: return nullptr;
    }
}

}  // namespace

WaylandMonitor::WaylandMonitor(std::shared_ptr<FrontWindowState> front, IdleSource idle,
                               std::shared_ptr<LastInputClock> clock, int retryInterval,
                               QObject* parent)
    : QObject(parent), front_(std::move(front)), idle_(idle), clock_(std::move(clock)) {
    if (!clock_) idle_ = IdleSource::none;
    retry_.setInterval(retryInterval);
    connect(&retry_, &QTimer::timeout, this, [this] {
        if (connectNow()) retry_.stop();
    });
    if (!connectNow()) {
        log("tracking")->warn("Could not connect to the Wayland compositor; trying again");
        reportedLoss_ = true;
        retry_.start();
    }
}

WaylandMonitor::~WaylandMonitor() { disconnect(); }

bool WaylandMonitor::connectNow() {
    display_ = wl_display_connect(nullptr);
    if (!display_) return false;
    static const wl_registry_listener listener = {onGlobal, onGlobalRemove};
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &listener, this);
    // The idle protocol needs the seat, which may be announced after it.
    static const wl_callback_listener initial = {onInitialGlobals};
    wl_callback_add_listener(wl_display_sync(display_), &initial, this);
    notifier_ = new QSocketNotifier(wl_display_get_fd(display_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &WaylandMonitor::readEvents);
    flush();
    if (reportedLoss_) log("tracking")->info("Connected to the Wayland compositor again");
    reportedLoss_ = false;
    return true;
}

void WaylandMonitor::onGlobal(void* data, wl_registry* registry, uint32_t name,
                              const char* interface, uint32_t version) {
    auto* self = static_cast<WaylandMonitor*>(data);
    if (self->front_ && !self->toplevels_ &&
        std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0) {
        auto* manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(wl_registry_bind(
            registry, name, &zwlr_foreign_toplevel_manager_v1_interface, std::min(version, 3u)));
        self->toplevels_ = std::make_unique<WlrToplevels>(manager, *self->front_);
    } else if (!self->seat_ && std::strcmp(interface, wl_seat_interface.name) == 0) {
        self->seat_ =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        self->seatName_ = name;
    } else if (const char* wanted = idleInterface(self->idle_);
               wanted && std::strcmp(interface, wanted) == 0) {
        self->idleName_ = name;
    }
}

void WaylandMonitor::onGlobalRemove(void* data, wl_registry*, uint32_t name) {
    auto* self = static_cast<WaylandMonitor*>(data);
    if (name == self->seatName_ || name == self->idleName_) self->idleNotification_.reset();
}

void WaylandMonitor::onInitialGlobals(void* data, wl_callback* callback, uint32_t) {
    wl_callback_destroy(callback);
    auto* self = static_cast<WaylandMonitor*>(data);
    if (self->seat_ && self->idleName_) {
        self->idleNotification_ = std::make_unique<IdleNotification>(
            self->registry_, self->idleName_, self->idle_, self->seat_, *self->clock_);
    }
    if (self->front_ && !self->toplevels_) {
        log("tracking")->warn("The compositor lists no toplevels; no front window is seen");
    }
}

void WaylandMonitor::readEvents() {
    if (!display_) return;
    // The socket is readable, so reading takes what is there without waiting.
    if (wl_display_prepare_read(display_) == 0 && wl_display_read_events(display_) < 0) {
        return lose();
    }
    if (wl_display_dispatch_pending(display_) < 0) return lose();
    flush();
}

void WaylandMonitor::flush() {
    if (display_ && wl_display_flush(display_) < 0 && errno != EAGAIN) lose();
}

void WaylandMonitor::lose() {
    log("tracking")->warn("The Wayland compositor went away; no front window is seen until it is back");
    reportedLoss_ = true;
    disconnect();
    retry_.start();
}

void WaylandMonitor::disconnect() {
    if (!display_) return;
    // Possibly from within the notifier's own signal.
    notifier_->setEnabled(false);
    notifier_->deleteLater();
    notifier_ = nullptr;
    toplevels_.reset();
    idleNotification_.reset();
    if (seat_) wl_seat_destroy(seat_);
    seat_ = nullptr;
    seatName_ = idleName_ = 0;
    wl_registry_destroy(registry_);
    registry_ = nullptr;
    wl_display_disconnect(display_);
    display_ = nullptr;
    if (front_) front_->set(std::nullopt);
    if (clock_) clock_->setPresent();
}

}  // namespace kelto::platform
