#include "platform/linux/idle_notification.h"

#include <wayland-client.h>

#include "ext-idle-notify-v1-client-protocol.h"
#include "kde-idle-client-protocol.h"
#include "platform/linux/last_input_clock.h"

namespace kelto::platform {

IdleNotification::IdleNotification(wl_registry* registry, uint32_t name, IdleSource source,
                                   wl_seat* seat, LastInputClock& clock)
    : clock_(&clock) {
    const auto timeout = static_cast<uint32_t>(threshold.count());
    if (source == IdleSource::extIdleNotifier) {
        static const ext_idle_notification_v1_listener listener = {
            [](void* data, ext_idle_notification_v1*) { idled(data, nullptr); },
            [](void* data, ext_idle_notification_v1*) { resumed(data, nullptr); }};
        extNotifier_ = static_cast<ext_idle_notifier_v1*>(
            wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
        extNotification_ =
            ext_idle_notifier_v1_get_idle_notification(extNotifier_, timeout, seat);
        ext_idle_notification_v1_add_listener(extNotification_, &listener, this);
    } else {
        static const org_kde_kwin_idle_timeout_listener listener = {
            [](void* data, org_kde_kwin_idle_timeout*) { idled(data, nullptr); },
            [](void* data, org_kde_kwin_idle_timeout*) { resumed(data, nullptr); }};
        kdeIdle_ = static_cast<org_kde_kwin_idle*>(
            wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
        kdeTimeout_ = org_kde_kwin_idle_get_idle_timeout(kdeIdle_, seat, timeout);
        org_kde_kwin_idle_timeout_add_listener(kdeTimeout_, &listener, this);
    }
}

IdleNotification::~IdleNotification() {
    if (extNotification_) ext_idle_notification_v1_destroy(extNotification_);
    if (extNotifier_) ext_idle_notifier_v1_destroy(extNotifier_);
    if (kdeTimeout_) org_kde_kwin_idle_timeout_release(kdeTimeout_);
    if (kdeIdle_) org_kde_kwin_idle_destroy(kdeIdle_);
    clock_->setPresent();
}

void IdleNotification::idled(void* data, void*) {
    auto* self = static_cast<IdleNotification*>(data);
    self->clock_->setLastInput(std::chrono::steady_clock::now() - threshold);
}

void IdleNotification::resumed(void* data, void*) {
    static_cast<IdleNotification*>(data)->clock_->setPresent();
}

}  // namespace kelto::platform
