/*
 * Turns the login manager's system-bus signals into SystemEventSource signals. The constructor
 * connects PrepareForSleep and then asks asynchronously for the session's object path. Only when
 * that reply arrives are the session's Lock, Unlock and PropertiesChanged signals connected and
 * its properties read. locked_ and active_ start unknown, so the first full read only records
 * where things stand; later readings and signals emit once per actual change through setLocked and
 * setActive. Without a bus only willTerminate is emitted, and without a session sleep and wake
 * still are.
 */
#include "platform/linux/logind_event_source.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <cstdlib>

#include "core/log.h"

namespace kelto::platform {
namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSession = QStringLiteral("org.freedesktop.login1.Session");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr int kCallTimeoutMs = 5000;

}  // namespace

LogindEventSource::LogindEventSource(QObject* parent)
    : LogindEventSource(QDBusConnection::systemBus(), parent) {}

LogindEventSource::LogindEventSource(QDBusConnection bus, QObject* parent)
    : SystemEventSource(parent), bus_(std::move(bus)) {
    // Quitting is watched before the bus check, so willTerminate works even without a system bus.
    if (auto* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, &SystemEventSource::willTerminate);
    }
    if (!bus_.isConnected()) {
        log("tracking")->info(
            "No system bus: sleep, user switches and the login manager's screen locks are not "
            "seen");
        return;
    }
    // Sleep and wake need no session, so they are connected before the session lookup.
    bus_.connect(kService, kManagerPath, kManager, QStringLiteral("PrepareForSleep"), this,
                 SLOT(prepareForSleep(bool)));
    findSession();
}

void LogindEventSource::findSession() {
    // The session this program runs in; "auto" asks the login manager to pick the caller's, or
    // else the user's graphical one.
    const char* id = std::getenv("XDG_SESSION_ID");
    auto call = QDBusMessage::createMethodCall(kService, kManagerPath, kManager,
                                               QStringLiteral("GetSession"));
    // An unset and an empty XDG_SESSION_ID both fall back to "auto".
    call << QString::fromUtf8(id && id[0] ? id : "auto");
    // The reply is handled later on the event loop, so the constructor returns before the session
    // is known.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](auto* w) {
        QDBusPendingReply<QDBusObjectPath> reply = *w;
        // deleteLater frees the watcher only after control returns to the event loop, because it
        // is still emitting finished.
        w->deleteLater();
        if (reply.isError()) {
            log("tracking")
                ->info(
                    "No login session found ({}): screen locks and user switches "
                    "are not seen",
                    reply.error().message().toStdString());
            return;
        }
        watchSession(reply.value().path());
    });
}

void LogindEventSource::watchSession(const QString& path) {
    sessionPath_ = path;
    // The signals are connected before the properties are read, so a change that happens in
    // between is still delivered.
    bus_.connect(kService, path, kSession, QStringLiteral("Lock"), this, SLOT(lockRequested()));
    bus_.connect(kService, path, kSession, QStringLiteral("Unlock"), this, SLOT(unlockRequested()));
    bus_.connect(kService, path, kProperties, QStringLiteral("PropertiesChanged"), this,
                 SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
    readSessionState();
}

void LogindEventSource::readSessionState() {
    auto call = QDBusMessage::createMethodCall(kService, sessionPath_, kProperties,
                                               QStringLiteral("GetAll"));
    call << kSession;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](auto* w) {
        QDBusPendingReply<QVariantMap> reply = *w;
        w->deleteLater();
        // The first reading only sets where things stand; later ones are changes.
        bool announce = locked_.has_value() || active_.has_value();
        // An error reply leaves both values unknown, so the next successful read still counts as
        // the first and announces nothing.
        if (!reply.isError()) applySessionState(reply.value(), announce);
    });
}

void LogindEventSource::prepareForSleep(bool start) {
    if (start) {
        emit willSleep();
    } else {
        emit didWake();
    }
}

void LogindEventSource::lockRequested() {
    // A Lock request also goes through setLocked, so a later LockedHint with the same value emits
    // nothing more.
    setLocked(true, true);
}

void LogindEventSource::unlockRequested() {
    setLocked(false, true);
}

void LogindEventSource::sessionPropertiesChanged(const QString& interface,
                                                 const QVariantMap& changed,
                                                 const QStringList& invalidated) {
    // PropertiesChanged comes for every interface on the session object; only the Session
    // interface is used.
    if (interface != kSession) return;
    applySessionState(changed, true);
    // Invalidated properties arrive without values, so either one being invalidated triggers a
    // fresh GetAll read.
    if (invalidated.contains(QStringLiteral("Active")) ||
        invalidated.contains(QStringLiteral("LockedHint"))) {
        readSessionState();
    }
}

void LogindEventSource::applySessionState(const QVariantMap& properties, bool announce) {
    // A partial change set may hold either property or neither; each is applied only when present.
    if (auto it = properties.find(QStringLiteral("LockedHint")); it != properties.end()) {
        setLocked(it->toBool(), announce);
    }
    if (auto it = properties.find(QStringLiteral("Active")); it != properties.end()) {
        setActive(it->toBool(), announce);
    }
}

// The lock request and the locker's hint both report one lock: only a change is announced.
void LogindEventSource::setLocked(bool locked, bool announce) {
    // Comparing an empty optional with a bool gives false, so the first value is always stored.
    if (locked_ == locked) return;
    locked_ = locked;
    // A silent first reading still records the value, so the next real change is compared against
    // it.
    if (!announce) return;
    if (locked) {
        emit screenIsLocked();
    } else {
        emit screenIsUnlocked();
    }
}

void LogindEventSource::setActive(bool active, bool announce) {
    if (active_ == active) return;
    active_ = active;
    if (!announce) return;
    if (active) {
        emit sessionDidBecomeActive();
    } else {
        emit sessionDidResignActive();
    }
}

}  // namespace kelto::platform
