/*
 * Polls the compositor's idle monitor over D-Bus on a timer and turns each answer into a
 * last-input time on the shared clock. The idle milliseconds are subtracted from the moment the
 * question was sent, not from when the answer arrived. A failed or timed-out call marks the user
 * as present instead.
 */
#include "platform/linux/mutter_idle_monitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <algorithm>
#include <chrono>

#include "platform/linux/last_input_clock.h"

namespace kelto::platform {

MutterIdleMonitor::MutterIdleMonitor(std::shared_ptr<LastInputClock> clock, QDBusConnection bus,
                                     int interval, QObject* parent)
    : QObject(parent), clock_(std::move(clock)), bus_(std::move(bus)) {
    timer_.setInterval(interval);
    connect(&timer_, &QTimer::timeout, this, &MutterIdleMonitor::ask);
    timer_.start();
    // Asks once during construction, so the clock is set before the first timer tick.
    ask();
}

void MutterIdleMonitor::ask() {
    // One question at a time: a monitor that is slow to answer is not asked again meanwhile.
    if (asking_) return;
    asking_ = true;
    auto message = QDBusMessage::createMethodCall(
        QStringLiteral("org.gnome.Mutter.IdleMonitor"),
        QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"),
        QStringLiteral("org.gnome.Mutter.IdleMonitor"), QStringLiteral("GetIdletime"));
    const auto asked = LastInputClock::Clock::now();
    // The call may take up to five intervals before it fails; for example, 5 s with a 1000 ms
    // interval.
    auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(message, timer_.interval() * 5), this);
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this, asked](QDBusPendingCallWatcher* w) {
                QDBusPendingReply<quint64> reply = *w;
                w->deleteLater();
                asking_ = false;
                if (!reply.isValid()) return clock_->setPresent();
                // A week is beyond any idle threshold; more would overflow the clock.
                constexpr quint64 kWeek = 7ull * 24 * 3600 * 1000;
                // kWeek is 604,800,000 ms; a larger reply is clamped to it before it is
                // subtracted.
                const auto idle = std::chrono::milliseconds(std::min(reply.value(), kWeek));
                clock_->setLastInput(asked - idle);
            });
}

}  // namespace kelto::platform
