#pragma once

#include <QObject>

#include <functional>
#include <string>

namespace kelto::platform {

// Local notifications on the desktop. Lives on the GUI thread; answers come back on it.
class Notifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether notifications may be shown; `answer` is called once, later.
    virtual void requestAuthorization(std::function<void(bool granted)> answer) = 0;
    // Shows a notification at once; a later one with the same identifier replaces it.
    virtual void post(const std::string& identifier, const std::string& title,
                      const std::string& body) = 0;
    // Takes the notification with this identifier away, shown or not.
    virtual void remove(const std::string& identifier) = 0;

signals:
    // The user clicked the notification with this identifier.
    void activated(const std::string& identifier);
};

}  // namespace kelto::platform
