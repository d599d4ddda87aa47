#pragma once

#include <QObject>

namespace kelto::platform {

// Moments of the machine and the session under which recording must stop or resume. A backend
// emits each signal once per occurrence; receivers may live on another thread.
class SystemEventSource : public QObject {
    Q_OBJECT
protected:
    using QObject::QObject;

signals:
    void willSleep();
    void didWake();
    void screensDidSleep();
    void screensDidWake();
    void screenIsLocked();
    void screenIsUnlocked();
    // The user's session stopped or started being the active one (user switching).
    void sessionDidResignActive();
    void sessionDidBecomeActive();
    // This program is about to quit.
    void willTerminate();
};

}  // namespace kelto::platform
