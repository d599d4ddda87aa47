#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QTest>

#include <chrono>

#include "platform/bus_connection.h"
#include "platform/dbus_daemon.h"
#include "platform/linux/front_window.h"
#include "platform/linux/gnome_front_window.h"
#include "platform/linux/last_input_clock.h"
#include "platform/linux/mutter_idle_monitor.h"
#include "platform/qt_application.h"
#include "support/mutter_desktop.h"
#include "support/scoped_environment.h"

namespace kelto::platform {
namespace {

// A frame of an application on the accessibility bus, as far as the watch reads it. A frame
// that hangs keeps every call waiting for an answer that never comes.
class FakeFrame : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.atspi.Accessible")
    Q_PROPERTY(QString Name READ name)
public:
    QString title;
    bool active = false;
    bool hangs = false;

    QString name() const { return title; }

public slots:
    Q_SCRIPTABLE QList<uint> GetState() {
        if (hangs) setDelayedReply(true);
        return {active ? 1u << 1 : 0u, 0u};
    }
};

// One application's connection to the accessibility bus with one frame.
struct FakeApplication {
    FakeApplication(const std::string& address, const QString& name)
        : bus(QDBusConnection::connectToBus(QString::fromStdString(address), name)) {
        bus.registerObject(kPath, &frame,
                           QDBusConnection::ExportScriptableSlots |
                               QDBusConnection::ExportAllProperties);
    }
    ~FakeApplication() { QDBusConnection::disconnectFromBus(bus.name()); }

    void announce(const char* event) {
        auto signal = QDBusMessage::createSignal(kPath, "org.a11y.atspi.Event.Window", event);
        signal << QString() << 0 << 0 << QVariant::fromValue(QDBusVariant(0));
        bus.send(signal);
    }

    static constexpr const char* kPath = "/org/a11y/atspi/accessible/1";
    QDBusConnection bus;
    FakeFrame frame;
};

std::optional<std::string> frontTitle(const FrontWindowState& front) {
    auto window = front.current();
    return window ? window->title : std::nullopt;
}

// The active frame is the front window once a read confirms it: its name is the title, its
// process the application's. A deactivation, an application that never answers and the bus
// going away each leave no front window, and none of them holds up the thread.
TEST(GnomeFrontWindow, TakesTheConfirmedActiveFrameAndNothingElse) {
    kelto::testing::qtApplication();
    kelto::testing::DBusDaemon session;
    kelto::testing::DBusDaemon accessibility;
    if (session.address().empty() || accessibility.address().empty()) {
        GTEST_SKIP() << session.problem() << accessibility.problem();
    }
    kelto::testing::ScopedEnvironment bus("AT_SPI_BUS_ADDRESS", accessibility.address());
    auto sessionBus = kelto::testing::ownConnection(session.address(), "gnome-session");
    auto launcher = kelto::testing::ownConnection(session.address(), "a11y-launcher");
    ASSERT_TRUE(launcher.registerService("org.a11y.Bus"));
    auto front = std::make_shared<FrontWindowState>();
    GnomeFrontWindow watch(front, sessionBus);
    ASSERT_TRUE(watch.isConnected());

    FakeApplication budget(accessibility.address(), "budget");
    budget.frame.title = "Budget 2026";
    budget.frame.active = true;
    budget.announce("Activate");
    ASSERT_TRUE(QTest::qWaitFor([&] { return frontTitle(*front) == "Budget 2026"; }, 10000));
    // The process on the other end of the connection: this test.
    EXPECT_EQ(front->current()->pid, static_cast<std::int32_t>(getpid()));
    EXPECT_TRUE(front->current()->facts.executable);

    // An activation the application's state does not confirm names nothing.
    FakeApplication stale(accessibility.address(), "stale");
    stale.frame.title = "Stale";
    stale.announce("Activate");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !front->current(); }, 10000));
    budget.announce("Activate");
    ASSERT_TRUE(QTest::qWaitFor([&] { return frontTitle(*front) == "Budget 2026"; }, 10000));

    budget.announce("Deactivate");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !front->current(); }, 10000));

    FakeApplication stuck(accessibility.address(), "stuck");
    stuck.frame.title = "Never";
    stuck.frame.active = true;
    stuck.frame.hangs = true;
    budget.announce("Activate");
    ASSERT_TRUE(QTest::qWaitFor([&] { return frontTitle(*front) == "Budget 2026"; }, 10000));
    const auto before = std::chrono::steady_clock::now();
    stuck.announce("Activate");
    // Gives up on the application after its read's time, without a wrong window meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !front->current(); }, 10000));
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));

    budget.announce("Activate");
    ASSERT_TRUE(QTest::qWaitFor([&] { return frontTitle(*front) == "Budget 2026"; }, 10000));

    // The bus's launcher leaves the session (the bus switched off) and comes back.
    launcher.unregisterService("org.a11y.Bus");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watch.isConnected(); }, 10000));
    EXPECT_EQ(front->current(), std::nullopt);
    launcher.registerService("org.a11y.Bus");
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.isConnected(); }, 10000));
    budget.announce("Activate");
    EXPECT_TRUE(QTest::qWaitFor([&] { return frontTitle(*front) == "Budget 2026"; }, 10000));
    QDBusConnection::disconnectFromBus(launcher.name());
}

// Mutter's idle monitor on a real headless Mutter: with no input devices, the time since the
// last input grows from the compositor's start.
TEST(MutterIdleMonitor, ReadsTheIdleTimeOfARealMutter) {
    kelto::testing::qtApplication();
    kelto::testing::MutterDesktop desktop;
    if (!desktop.ready()) GTEST_SKIP() << desktop.problem();
    auto bus = QDBusConnection::connectToBus(QString::fromStdString(desktop.busAddress()),
                                             "mutter-session");
    auto clock = std::make_shared<LastInputClock>();
    MutterIdleMonitor monitor(clock, bus, 100);
    EXPECT_TRUE(QTest::qWaitFor([&] { return clock->secondsSinceLastInput() >= 1.0; }, 20000));
    QDBusConnection::disconnectFromBus(bus.name());
}

}  // namespace
}  // namespace kelto::platform

#include "gnome_front_window_test.moc"
