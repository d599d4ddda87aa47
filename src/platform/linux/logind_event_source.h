#pragma once

#include <QDBusConnection>
#include <QStringList>
#include <QVariantMap>

#include <optional>

#include "platform/system_event_source.h"

class QDBusPendingCallWatcher;

namespace kelto::platform {

// Sleep, lock and session switches as the login manager (logind) announces them on the system
// bus: PrepareForSleep gives sleep and wake; the session's Lock and Unlock requests and its
// LockedHint give locked and unlocked; its Active property gives session switches. The quitting
// application gives `willTerminate`. Without a bus or a session the source stays silent about
// what it cannot see.
class LogindEventSource : public SystemEventSource {
    Q_OBJECT
public:
    explicit LogindEventSource(QObject* parent = nullptr);
    // Watches the login manager on `bus`.
    explicit LogindEventSource(QDBusConnection bus, QObject* parent = nullptr);

private slots:
    void prepareForSleep(bool start);
    void lockRequested();
    void unlockRequested();
    void sessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                  const QStringList& invalidated);

private:
    void findSession();
    void watchSession(const QString& path);
    void readSessionState();
    void applySessionState(const QVariantMap& properties, bool announce);
    void setLocked(bool locked, bool announce);
    void setActive(bool active, bool announce);

    QDBusConnection bus_;
    QString sessionPath_;
    // Unknown until the session's properties have been read.
    std::optional<bool> locked_;
    std::optional<bool> active_;
};

}  // namespace kelto::platform
