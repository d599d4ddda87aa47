/*
 * Tests that SystemEventMonitor turns each notification of the fake workspace and system event
 * source into its matching Event, and only while started. Calling start again swaps the handler,
 * and stop may be called any number of times. Notifications raised on another thread reach the
 * handler only after the monitor's thread processes its events. A further test checks that
 * IdleMonitor, converted to a function, reads the shared fake clock from any thread.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <functional>
#include <thread>

#include "platform/fake/fake_idle_clock.h"
#include "platform/fake/fake_system_event_source.h"
#include "platform/fake/fake_workspace.h"
#include "tracking/idle_monitor.h"
#include "tracking/system_event_monitor.h"

namespace kelto {
namespace {

using Event = SystemEventMonitor::Event;
using R = SuspendReason;

// Members are built in declaration order, so workspace and system must stay above monitor, which
// is constructed from them.
class SystemEventMonitorTest : public ::testing::Test {
protected:
    platform::FakeWorkspace workspace;
    platform::FakeSystemEventSource system;
    SystemEventMonitor monitor{workspace, system};
    std::vector<Event> received;
    SystemEventMonitor::Handler record = [this](const Event& e) { received.push_back(e); };

    // Every notification with the event it must become.
    std::vector<std::pair<std::function<void()>, Event>> notifications() {
        using S = platform::SystemEventSource;
        // Binds a pointer to a no-argument signal of the source into a callable that fires it on
        // this fixture's system.
        auto emitting = [this](void (S::*signal)()) {
            return [this, signal] { (system.*signal)(); };
        };
        return {
            {[this] {
                 // The expected appActivated event carries no app details, so any activation
                 // should compare equal to it.
                 workspace.activate({42, "org.example.editor", "Editor"});
             },
             Event::appActivated()},
            {emitting(&S::willSleep), Event::suspend(R::systemSleep)},
            {emitting(&S::didWake), Event::resume(R::systemSleep)},
            {emitting(&S::screensDidSleep), Event::suspend(R::displaySleep)},
            {emitting(&S::screensDidWake), Event::resume(R::displaySleep)},
            {emitting(&S::sessionDidResignActive), Event::suspend(R::sessionInactive)},
            {emitting(&S::sessionDidBecomeActive), Event::resume(R::sessionInactive)},
            {emitting(&S::screenIsLocked), Event::suspend(R::screenLocked)},
            {emitting(&S::screenIsUnlocked), Event::resume(R::screenLocked)},
            {emitting(&S::willTerminate), Event::willTerminate()},
        };
    }
};

TEST_F(SystemEventMonitorTest, EachNotificationBecomesItsEvent) {
    monitor.start(record);
    for (auto& [notify, event] : notifications()) {
        received.clear();
        notify();
        EXPECT_EQ(received, std::vector<Event>{event});
    }
    // These checks show that equality tells kind and reason apart, so a swapped mapping in the
    // table above would fail the loop.
    EXPECT_NE(Event::suspend(R::screenLocked), Event::resume(R::screenLocked));
    EXPECT_NE(Event::suspend(R::screenLocked), Event::suspend(R::displaySleep));
}

TEST_F(SystemEventMonitorTest, StartingAgainReplacesTheObservers) {
    int earlier = 0;
    monitor.start([&](const Event&) { ++earlier; });
    monitor.start(record);
    for (auto& [notify, event] : notifications()) notify();
    EXPECT_EQ(earlier, 0);
    // Each notification reaches only the handler given last, once each.
    EXPECT_EQ(received.size(), notifications().size());
}

TEST_F(SystemEventMonitorTest, StopRemovesEveryObserver) {
    // A stop with nothing registered and a repeated stop are both expected to leave the monitor
    // silent.
    monitor.stop();  // nothing registered yet
    monitor.start(record);
    monitor.stop();
    monitor.stop();
    for (auto& [notify, event] : notifications()) notify();
    EXPECT_TRUE(received.empty());
}

TEST_F(SystemEventMonitorTest, EventsFromAnotherThreadArriveOnTheMonitorsThread) {
    QThread* handlerThread = nullptr;
    monitor.start([&](const Event& e) {
        handlerThread = QThread::currentThread();
        received.push_back(e);
    });
    std::thread backend([this] { emit system.screenIsLocked(); });
    backend.join();
    // The emission is queued for the monitor's thread, and processEvents below delivers it.
    EXPECT_TRUE(received.empty());  // queued, not called on the backend's thread
    QCoreApplication::processEvents();
    EXPECT_EQ(received, std::vector<Event>{Event::suspend(R::screenLocked)});
    EXPECT_EQ(handlerThread, monitor.thread());
}

TEST(IdleMonitor, ReadsTheClockFromAnyThread) {
    auto clock = std::make_shared<platform::FakeIdleClock>();
    // Each call reads the shared clock, so the value set afterwards is seen.
    std::function<double()> idleSeconds = IdleMonitor(clock);
    EXPECT_EQ(idleSeconds(), 0.0);
    clock->setSecondsSinceLastInput(400.0);
    double seen = 0;
    std::thread reader([&] { seen = idleSeconds(); });
    // Joining the reader orders its write to seen before the check.
    reader.join();
    EXPECT_EQ(seen, 400.0);
}

}  // namespace
}  // namespace kelto
