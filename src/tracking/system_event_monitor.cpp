#include "tracking/system_event_monitor.h"

#include "platform/system_event_source.h"
#include "platform/workspace.h"

namespace kelto {

SystemEventMonitor::SystemEventMonitor(platform::Workspace& workspace,
                                       platform::SystemEventSource& system, QObject* parent)
    : QObject(parent), workspace_(workspace), system_(system) {}

void SystemEventMonitor::start(Handler handler) {
    stop();
    using S = platform::SystemEventSource;
    using R = SuspendReason;
    observe(&workspace_, &platform::Workspace::didActivateApplication, Event::appActivated(),
            handler);
    observe(&system_, &S::willSleep, Event::suspend(R::systemSleep), handler);
    observe(&system_, &S::didWake, Event::resume(R::systemSleep), handler);
    observe(&system_, &S::screensDidSleep, Event::suspend(R::displaySleep), handler);
    observe(&system_, &S::screensDidWake, Event::resume(R::displaySleep), handler);
    observe(&system_, &S::sessionDidResignActive, Event::suspend(R::sessionInactive), handler);
    observe(&system_, &S::sessionDidBecomeActive, Event::resume(R::sessionInactive), handler);
    observe(&system_, &S::screenIsLocked, Event::suspend(R::screenLocked), handler);
    observe(&system_, &S::screenIsUnlocked, Event::resume(R::screenLocked), handler);
    observe(&system_, &S::willTerminate, Event::willTerminate(), handler);
}

void SystemEventMonitor::stop() {
    for (const auto& connection : observations_) QObject::disconnect(connection);
    observations_.clear();
}

template <class Source, class Signal>
void SystemEventMonitor::observe(Source* source, Signal signal, Event event,
                                 const Handler& handler) {
    // With this monitor as context, a signal from another thread is queued to the GUI thread.
    observations_.push_back(
        QObject::connect(source, signal, this, [handler, event] { handler(event); }));
}

}  // namespace kelto
