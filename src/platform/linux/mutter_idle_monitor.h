#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QTimer>

#include <memory>

namespace kelto::platform {

class LastInputClock;

// GNOME's idle time: org.gnome.Mutter.IdleMonitor's GetIdletime, asked every `interval`
// milliseconds without waiting for the answer, which moves `clock`'s last input. A monitor that
// does not answer leaves the user present.
class MutterIdleMonitor : public QObject {
    Q_OBJECT
public:
    MutterIdleMonitor(std::shared_ptr<LastInputClock> clock, QDBusConnection bus,
                      int interval = 1000, QObject* parent = nullptr);

private:
    void ask();

    std::shared_ptr<LastInputClock> clock_;
    QDBusConnection bus_;
    QTimer timer_;
    bool asking_ = false;
};

}  // namespace kelto::platform
