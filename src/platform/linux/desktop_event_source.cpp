/*
 * Wraps a base event source and forwards its sleep, session and termination signals unchanged. Its
 * lock signals are merged with screen-saver ActiveChanged signals from the session bus into one
 * lock state. setLocked keeps one flag per source and emits only when the combined state flips. An
 * optional display-sleep probe is polled on a timer, and screensDidSleep or screensDidWake is
 * emitted only on a change.
 */
#include "platform/linux/desktop_event_source.h"

namespace kelto::platform {
namespace {

const QString kActiveChanged = QStringLiteral("ActiveChanged");

}  // namespace

DesktopEventSource::DesktopEventSource(SystemEventSource* base, QDBusConnection sessionBus,
                                       DisplaySleep displaysAsleep, int pollInterval,
                                       QObject* parent)
    : SystemEventSource(parent),
      sessionBus_(std::move(sessionBus)),
      displaysAsleep_(std::move(displaysAsleep)),
      poll_(this) {
    // Reparenting makes the base live and die with this object.
    base->setParent(this);
    using S = SystemEventSource;
    for (auto signal : {&S::willSleep, &S::didWake, &S::sessionDidResignActive,
                        &S::sessionDidBecomeActive, &S::willTerminate}) {
        connect(base, signal, this, signal);
    }
    // Lock signals are not forwarded directly but routed through setLocked, so they combine with
    // the screen saver's.
    connect(base, &S::screenIsLocked, this, [this] { baseLocked(true); });
    connect(base, &S::screenIsUnlocked, this, [this] { baseLocked(false); });
    if (sessionBus_.isConnected()) {
        // Any sender and any path: the services name their objects differently, and a screen
        // saver may start after this program.
        for (const char* interface : {"org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver"}) {
            sessionBus_.connect(QString(), QString(), QString::fromLatin1(interface),
                                kActiveChanged, this, SLOT(screenSaverActiveChanged(bool)));
        }
    }
    if (displaysAsleep_) {
        connect(&poll_, &QTimer::timeout, this, &DesktopEventSource::pollDisplays);
        poll_.start(pollInterval);
    }
}

void DesktopEventSource::screenSaverActiveChanged(bool active) {
    setLocked(lockedByScreenSaver_, active);
}

void DesktopEventSource::baseLocked(bool locked) {
    setLocked(lockedByBase_, locked);
}

void DesktopEventSource::setLocked(bool& source, bool locked) {
    source = locked;
    const bool any = lockedByBase_ || lockedByScreenSaver_;
    // Only changes of the combined state emit. Base locked, then screen saver locked, emits one
    // screenIsLocked; the saver clearing while the base is still locked emits nothing.
    if (any == locked_) return;
    locked_ = any;
    if (any) {
        emit screenIsLocked();
    } else {
        emit screenIsUnlocked();
    }
}

void DesktopEventSource::pollDisplays() {
    auto asleep = displaysAsleep_();
    // A probe that cannot tell leaves the last known state as it is. Polling starts from "awake",
    // so displays that are already asleep emit screensDidSleep once.
    if (!asleep || *asleep == displaysAsleepNow_) return;
    displaysAsleepNow_ = *asleep;
    if (*asleep) {
        emit screensDidSleep();
    } else {
        emit screensDidWake();
    }
}

}  // namespace kelto::platform
