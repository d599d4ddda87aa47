#pragma once

#include <QDBusConnection>

#include <map>
#include <string>

#include "platform/notifier.h"

namespace kelto::platform {

// Notifications through the desktop's org.freedesktop.Notifications service. Every call is
// asynchronous; a missing service refuses authorisation and swallows posts.
class FreedesktopNotifier : public Notifier {
    Q_OBJECT
public:
    explicit FreedesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus(),
                                 QObject* parent = nullptr);

    void requestAuthorization(std::function<void(bool granted)> answer) override;
    void post(const std::string& identifier, const std::string& title,
              const std::string& body) override;
    void remove(const std::string& identifier) override;

private slots:
    void actionInvoked(uint id, const QString& action);
    void notificationClosed(uint id, uint reason);

private:
    struct Shown {
        // The service's number; 0 until it answered.
        uint id = 0;
        // Counts posts and removes, so that an answer to a superseded post closes its
        // notification instead of being kept.
        int generation = 0;
        // Posts the service has not answered yet; their answers close what they showed when
        // a remove came in between.
        int pending = 0;
    };

    void close(uint id);

    QDBusConnection bus_;
    std::map<std::string, Shown> shown_;
};

}  // namespace kelto::platform
