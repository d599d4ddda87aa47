/*
 * Posts, replaces and withdraws notifications on the freedesktop notification service over D-Bus,
 * keyed by the caller's identifiers. shown_ maps each identifier to the service's notification
 * number, a generation and a pending count. These are needed because Notify answers arrive later
 * and can be overtaken by another post or a remove. Service signals for action clicks and closings
 * are matched back to identifiers by that number.
 */
#include "platform/linux/freedesktop_notifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QVariantMap>

namespace kelto::platform {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// The action a click on the notification's body invokes.
const QString kDefaultAction = QStringLiteral("default");

}  // namespace

FreedesktopNotifier::FreedesktopNotifier(QDBusConnection bus, QObject* parent)
    : Notifier(parent), bus_(std::move(bus)) {
    // Both signals carry the service's notification number, which the slots match against shown_.
    bus_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                 SLOT(actionInvoked(uint, QString)));
    bus_.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                 SLOT(notificationClosed(uint, uint)));
}

void FreedesktopNotifier::requestAuthorization(std::function<void(bool granted)> answer) {
    // The service has no permission of its own: notifications are allowed when it answers.
    auto message = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                  QStringLiteral("GetServerInformation"));
    // The watcher is parented to this object and deleted once finished. Any error, including no
    // service on the bus, answers false.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [answer = std::move(answer)](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                answer(!call->isError());
            });
}

void FreedesktopNotifier::post(const std::string& identifier, const std::string& title,
                               const std::string& body) {
    // operator[] creates the entry on the first post. After a remove the entry stays in the map,
    // with id 0.
    Shown& shown = shown_[identifier];
    const int generation = ++shown.generation;
    ++shown.pending;
    auto message = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                  QStringLiteral("Notify"));
    // Passing the stored id as replaces_id updates the shown notification in place, and 0 asks for
    // a new one. The body is HTML-escaped because the service may interpret markup, and -1 leaves
    // the timeout to the service.
    message << QStringLiteral("Kelto") << shown.id << QString() << QString::fromStdString(title)
            << QString::fromStdString(body).toHtmlEscaped()
            << QStringList{kDefaultAction, QStringLiteral("Open")} << QVariantMap() << -1;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, identifier, generation](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                QDBusPendingReply<uint> reply = *call;
                // The entry is looked up again because the map may have changed while the call was
                // in flight.
                Shown& shown = shown_[identifier];
                --shown.pending;
                if (reply.isError()) return;
                // Example: post (generation 1), then remove before the answer. Remove raises the
                // generation to 2 and skips closing because a post is pending. The answer for
                // generation 1 then fails this test, so its number is closed rather than stored.
                if (shown.generation == generation) {
                    shown.id = reply.value();
                } else if (reply.value() != shown.id) {
                    close(reply.value());
                }
            });
}

void FreedesktopNotifier::remove(const std::string& identifier) {
    auto found = shown_.find(identifier);
    if (found == shown_.end()) return;
    Shown& shown = found->second;
    ++shown.generation;
    // With a post on its way, its answer closes the notification (the same one, replaced).
    if (shown.id != 0 && shown.pending == 0) close(shown.id);
    // Zeroing the id makes the next post create a fresh notification instead of replacing this
    // one.
    shown.id = 0;
}

void FreedesktopNotifier::close(uint id) {
    auto message = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                  QStringLiteral("CloseNotification"));
    message << id;
    // The reply is not waited for or checked.
    bus_.asyncCall(message);
}

void FreedesktopNotifier::actionInvoked(uint id, const QString& action) {
    // Only body clicks count. Id 0 is never matched, since it marks entries with no notification
    // shown.
    if (action != kDefaultAction || id == 0) return;
    for (const auto& [identifier, shown] : shown_) {
        if (shown.id == id) {
            // A copy: a receiver may post or remove and so change the map.
            emit activated(std::string(identifier));
            return;
        }
    }
}

void FreedesktopNotifier::notificationClosed(uint id, uint) {
    for (auto& [identifier, shown] : shown_) {
        // Clearing rather than erasing keeps the generation and pending count that in-flight
        // answers still rely on.
        if (shown.id == id) shown.id = 0;
    }
}

}  // namespace kelto::platform
