#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>

class QDBusServiceWatcher;
class QTimer;

namespace kelto::platform {

class FrontWindowState;

// The front window on GNOME (Mutter), where no protocol lists toplevels: the frame on the
// accessibility bus whose application announces window:activate, confirmed by reading its
// state (active) and name (the title) with a time limit, its pid from the bus. Deactivation of
// that frame, or the bus going away, leaves no front window. The application's id comes from
// its process (see processDesktopID), else its program. Speaks plain D-Bus on a connection of
// its own, asynchronously, on the GUI thread.
class GnomeFrontWindow : public QObject {
    Q_OBJECT
public:
    // Reads of an application that does not answer within this give it up.
    static constexpr int kReadTimeout = 1000;

    GnomeFrontWindow(std::shared_ptr<FrontWindowState> front, QDBusConnection sessionBus,
                     QObject* parent = nullptr);
    ~GnomeFrontWindow() override;

    bool isConnected() const { return connected_; }

private slots:
    void windowActivated(const QDBusMessage& message);
    void windowDeactivated(const QDBusMessage& message);
    void nameChanged(const QDBusMessage& message);

private:
    using Frame = std::pair<QString, QString>;  // bus name, object path

    void findBus();
    void connectTo(const QString& address);
    void disconnect();
    void confirm(const Frame& frame);
    void publish(const Frame& frame, const QString& title, std::int32_t pid);

    std::shared_ptr<FrontWindowState> front_;
    QDBusConnection sessionBus_;
    QDBusServiceWatcher* busWatcher_;
    QString connectionName_;
    bool connected_ = false;
    // Rises with every activation and every change of bus: answers to an older one are late.
    std::uint64_t generation_ = 0;
    std::optional<Frame> frontFrame_;
    std::map<Frame, std::uint64_t> windowIDs_;
};

}  // namespace kelto::platform
