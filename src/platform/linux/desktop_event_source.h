#pragma once

#include <QDBusConnection>
#include <QTimer>

#include <functional>
#include <optional>

#include "platform/system_event_source.h"

namespace kelto::platform {

// The session's events from every source the desktop has: the login manager's (`base`, which
// this source takes over), the screen savers' on the session bus (org.freedesktop.ScreenSaver
// and org.gnome.ScreenSaver, whichever service sends ActiveChanged, also one that starts later)
// and the display's power state, asked every `pollInterval` milliseconds (never without
// `displaysAsleep`). The screen counts as locked while any source says so: a lock is announced
// once, the unlock when the last source lets go. Lives on the GUI thread.
class DesktopEventSource : public SystemEventSource {
    Q_OBJECT
public:
    // Whether the displays sleep; none when the display cannot tell.
    using DisplaySleep = std::function<std::optional<bool>()>;

    DesktopEventSource(SystemEventSource* base, QDBusConnection sessionBus,
                       DisplaySleep displaysAsleep, int pollInterval = 2000,
                       QObject* parent = nullptr);

private slots:
    void screenSaverActiveChanged(bool active);

private:
    void baseLocked(bool locked);
    void setLocked(bool& source, bool locked);
    void pollDisplays();

    QDBusConnection sessionBus_;
    DisplaySleep displaysAsleep_;
    QTimer poll_;
    bool lockedByBase_ = false;
    bool lockedByScreenSaver_ = false;
    bool locked_ = false;
    bool displaysAsleepNow_ = false;
};

}  // namespace kelto::platform
