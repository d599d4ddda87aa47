#pragma once

#include <chrono>
#include <cstdint>

#include "platform/linux/session_backend.h"

struct wl_registry;
struct wl_seat;
struct ext_idle_notifier_v1;
struct ext_idle_notification_v1;
struct org_kde_kwin_idle;
struct org_kde_kwin_idle_timeout;

namespace kelto::platform {

class LastInputClock;

// A compositor's idle notification for one seat (ext_idle_notifier_v1 or org_kde_kwin_idle):
// after `threshold` without input the last input lies that long back; the first input after
// it makes the user present again.
class IdleNotification {
public:
    static constexpr std::chrono::milliseconds threshold{1000};

    // Binds the global `name` of the protocol `source` (extIdleNotifier or kdeIdle).
    IdleNotification(wl_registry* registry, uint32_t name, IdleSource source, wl_seat* seat,
                     LastInputClock& clock);
    ~IdleNotification();
    IdleNotification(const IdleNotification&) = delete;
    IdleNotification& operator=(const IdleNotification&) = delete;

private:
    static void idled(void* data, void*);
    static void resumed(void* data, void*);

    LastInputClock* clock_;
    ext_idle_notifier_v1* extNotifier_ = nullptr;
    ext_idle_notification_v1* extNotification_ = nullptr;
    org_kde_kwin_idle* kdeIdle_ = nullptr;
    org_kde_kwin_idle_timeout* kdeTimeout_ = nullptr;
};

}  // namespace kelto::platform
