#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <memory>

#include "platform/linux/session_backend.h"

struct wl_callback;
struct wl_display;
struct wl_registry;
struct wl_seat;
class QSocketNotifier;

namespace kelto::platform {

class FrontWindowState;
class LastInputClock;
class WlrToplevels;
class IdleNotification;

// A connection of the program's own to the Wayland compositor on WAYLAND_DISPLAY, read through
// a socket notifier on the GUI thread without ever waiting on the compositor. It feeds the
// toplevel list into `front` (when given) and the idle protocol `idle` into `clock` (when not
// none). When the compositor goes away the front window and the idle time are forgotten, and a
// new connection is tried every `retryInterval` milliseconds.
class WaylandMonitor : public QObject {
    Q_OBJECT
public:
    WaylandMonitor(std::shared_ptr<FrontWindowState> front, IdleSource idle,
                   std::shared_ptr<LastInputClock> clock, int retryInterval = 2000,
                   QObject* parent = nullptr);
    ~WaylandMonitor() override;

    bool isConnected() const { return display_ != nullptr; }

private:
    static void onGlobal(void* data, wl_registry*, uint32_t name, const char* interface,
                         uint32_t version);
    static void onGlobalRemove(void* data, wl_registry*, uint32_t name);
    static void onInitialGlobals(void* data, wl_callback* callback, uint32_t);

    bool connectNow();
    void readEvents();
    void flush();
    void disconnect();
    void lose();

    std::shared_ptr<FrontWindowState> front_;
    IdleSource idle_;
    std::shared_ptr<LastInputClock> clock_;
    QTimer retry_;
    bool reportedLoss_ = false;

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    uint32_t seatName_ = 0;
    uint32_t idleName_ = 0;
    QSocketNotifier* notifier_ = nullptr;
    std::unique_ptr<WlrToplevels> toplevels_;
    std::unique_ptr<IdleNotification> idleNotification_;
};

}  // namespace kelto::platform
