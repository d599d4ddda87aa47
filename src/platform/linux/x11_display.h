#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/client_machine.h"
#include "platform/linux/window_application.h"

struct _XDisplay;

namespace kelto::platform {

// One connection to the X server. Every call takes the connection's lock, so threads may share
// it. An X error (such as a window destroyed between two reads) makes that read give nothing;
// after the connection is lost every read gives nothing. Neither ends the process.
//
// The process of a window is told only for windows of this machine: a window forwarded from
// another host (its WM_CLIENT_MACHINE names that host) names a process there, which is no
// process here, so it reads as a window that names none.
class X11Display {
public:
    using WindowID = unsigned long;

    // Connects to the display `name`, or to $DISPLAY when it is empty; null when no X server
    // answers. `thisMachine` tells the names windows of this machine give.
    static std::shared_ptr<X11Display> open(
        const std::string& name = {},
        std::shared_ptr<ThisMachine> thisMachine = ThisMachine::shared());
    ~X11Display();
    X11Display(const X11Display&) = delete;
    X11Display& operator=(const X11Display&) = delete;

    // The name of the display this connection talks to.
    const std::string& name() const { return name_; }
    // False once the connection to the server has been lost.
    bool isConnected() const { return connected_.load(); }
    int fileDescriptor() const { return fd_; }

    // The window the window manager marks active; none when it marks none.
    std::optional<WindowID> activeWindow();
    struct ActiveWindow {
        WindowID window;
        // Its _NET_WM_PID; none when it names none or is another machine's.
        std::optional<std::int32_t> processID;
    };
    // The active window and its process, both as the server has them now. The process of the
    // window found active at the last call is asked in the same round trip, so while the same
    // window stays in front one round trip answers both.
    std::optional<ActiveWindow> activeWindowWithProcess();
    // The windows the window manager manages, oldest first.
    std::vector<WindowID> clientWindows();
    // Whether the window is part of the desktop itself: a panel, tray or dock, or the desktop's
    // background with its icons.
    bool isDesktopPart(WindowID window);
    // _NET_WM_NAME, else WM_NAME; very long titles are cut.
    std::optional<std::string> title(WindowID window);
    struct WindowDescription {
        // _NET_WM_PID; none when it names none or is another machine's.
        std::optional<std::int32_t> processID;
        // The GTK application id and WM_CLASS (the program is left to the caller).
        WindowFacts facts;
        // WM_TRANSIENT_FOR: the window a dialog belongs to; none when it names none, the root
        // window or itself.
        std::optional<WindowID> transientFor;
    };
    // What a window tells of its application, in one round trip.
    WindowDescription describe(WindowID window);
    // Milliseconds since the last input, as seconds; none without the screen-saver extension.
    std::optional<double> idleSeconds();
    // Whether display power management has put the screens to sleep; none without it.
    std::optional<bool> displaysAsleep();
    // Whether the server manages the displays' power at all (fixed for its lifetime).
    bool managesDisplayPower() const { return hasDpms_; }

    // Asks for the property changes of the root window; `takeArrivals()` reads them.
    void watchRootProperties();
    enum class WindowState { gone, unmapped, mapped };
    // Follows `window` until its end instead of the window followed before, and tells whether
    // it is mapped now: `takeArrivals()` tells of its maps, unmaps and destruction after that.
    // Gone when the window no longer exists (or is none). One round trip, made only when the
    // followed window changes.
    WindowState watchWindow(WindowID window);
    struct Arrivals {
        bool activeWindowChanged = false;
        // Whether the followed window was mapped by the last of its maps and unmaps that
        // arrived; none when neither did.
        std::optional<bool> watchedWindowMapped;
        bool watchedWindowDestroyed = false;
    };
    // Reads every event that has arrived.
    Arrivals takeArrivals();
    // Whether events wait in the connection's queue that a later read of the socket would not
    // announce (replies read them off the socket along with themselves).
    bool hasQueuedEvents();
    // Whether events have arrived: queued already, or read now from the socket if any wait
    // there.
    bool hasArrivals();

private:
    struct Atoms;
    struct Property;
    struct PropertyAsk {
        WindowID window;
        unsigned long atom;
        long maxBytes;
    };

    X11Display(_XDisplay* display, std::string name, std::shared_ptr<ThisMachine> thisMachine);
    std::optional<Property> property(WindowID window, unsigned long atom, long maxBytes);
    // Several properties in one round trip: every ask is sent before the first answer is read.
    std::vector<std::optional<Property>> properties(const std::vector<PropertyAsk>& asks);
    std::optional<std::string> text(const std::optional<Property>& value);
    static std::optional<std::int32_t> processIDOf(const std::optional<Property>& value);
    // The process of a window from its _NET_WM_PID and WM_CLIENT_MACHINE.
    std::optional<std::int32_t> localProcessOf(const std::optional<Property>& pid,
                                               const std::optional<Property>& machine);
    std::string fromCompoundText(const std::string& bytes, bool truncated);
    static void connectionLost(_XDisplay* display, void* self);

    std::mutex mutex_;
    _XDisplay* display_;
    std::string name_;
    std::shared_ptr<ThisMachine> thisMachine_;
    int fd_;
    WindowID root_;
    std::unique_ptr<Atoms> atoms_;
    bool hasScreenSaver_ = false;
    bool hasDpms_ = false;
    // The window `activeWindowWithProcess()` found last.
    WindowID lastActive_ = 0;
    // The window `watchWindow()` follows.
    WindowID watched_ = 0;
    std::atomic<bool> connected_{true};
};

}  // namespace kelto::platform
