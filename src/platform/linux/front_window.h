#pragma once

#include <QObject>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "platform/linux/window_application.h"

namespace kelto::platform {

// The front window of a desktop that reports it as events, with what the desktop tells of its
// application.
struct FrontWindow {
    // Tells one window from another for as long as the desktop reports it.
    std::uint64_t window = 0;
    // The owning process; 0 when the desktop does not tell.
    std::int32_t pid = 0;
    // The application as the desktop names it: its app id or window class, and a desktop-file
    // id the desktop launched it from.
    WindowFacts facts;
    std::optional<std::string> title;

    bool operator==(const FrontWindow&) const = default;
};

// The latest front window, written by the desktop's watcher and read by the workspace (GUI
// thread) and the title reader (any thread). `activated` is emitted when another window, or
// none, comes to the front.
class FrontWindowState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // A window id never handed out before in this process.
    static std::uint64_t newWindowID();

    void set(std::optional<FrontWindow> front);
    std::optional<FrontWindow> current() const;

    // The front window, remembered as the one the workspace reported.
    std::optional<FrontWindow> report();
    // The front window while it is still the one last reported, with `pid` when that is known:
    // a window that came to the front since must not lend the reported application its title.
    std::optional<FrontWindow> reported(std::int32_t pid) const;

signals:
    void activated();

private:
    mutable std::mutex mutex_;
    std::optional<FrontWindow> front_;
    std::optional<std::uint64_t> reported_;
};

}  // namespace kelto::platform
