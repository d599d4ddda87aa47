/*
 * Tests LogindEventSource against a fake login manager on a private D-Bus daemon. FakeLogind
 * answers the GetSession and session GetAll calls and can emit sleep, session Lock/Unlock and
 * PropertiesChanged signals. The fixture connects every SystemEventSource signal and records its
 * name in events_. settle then uses one extra wake signal as a marker, so a late or extra event is
 * caught before comparing. A second test checks that a source on an unreachable bus starts without
 * raising events.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QTest>

#include <string>
#include <vector>

#include "bus_connection.h"
#include "dbus_daemon.h"
#include "platform/linux/logind_event_source.h"
#include "qt_application.h"

namespace kelto::platform {
namespace {

const QString kSessionPath = QStringLiteral("/org/freedesktop/login1/session/_31");
constexpr int kPatienceMs = 30000;

// The login manager's manager and session objects, answering by hand.
class FakeLogind : public QDBusVirtualObject {
public:
    // SubPath registration routes calls for both the manager path and the session path below it
    // into handleMessage; the service name is claimed so the source can address the fake by name.
    explicit FakeLogind(QDBusConnection bus) : bus_(std::move(bus)) {
        bus_.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), this,
                                   QDBusConnection::SubPath);
        bus_.registerService(QStringLiteral("org.freedesktop.login1"));
    }

    // GetSession records the session id asked for and replies with kSessionPath. GetAll on that
    // path counts the read and replies active and unlocked. Returning false leaves any other call
    // unhandled by this object.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override {
        if (message.member() == QLatin1String("GetSession")) {
            sessionAsked = message.arguments().value(0).toString();
            bus.send(message.createReply(QVariant::fromValue(QDBusObjectPath(kSessionPath))));
            return true;
        }
        if (message.path() == kSessionPath && message.member() == QLatin1String("GetAll")) {
            ++stateReads;
            QVariantMap state{{QStringLiteral("Active"), true},
                              {QStringLiteral("LockedHint"), false}};
            bus.send(message.createReply(state));
            return true;
        }
        return false;
    }
    QString introspect(const QString&) const override { return {}; }

    void send(const QString& path, const QString& interface, const QString& name,
              const QVariantList& arguments) {
        auto signal = QDBusMessage::createSignal(path, interface, name);
        signal.setArguments(arguments);
        bus_.send(signal);
    }
    void sleep(bool start) {
        // PrepareForSleep with true comes before a suspend and with false after it, which the
        // source turns into willSleep and didWake.
        send(QStringLiteral("/org/freedesktop/login1"),
             QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
             {start});
    }
    void session(const char* name) {
        send(kSessionPath, QStringLiteral("org.freedesktop.login1.Session"),
             QString::fromUtf8(name), {});
    }
    // Sends a PropertiesChanged signal carrying the interface, a map with one changed property and
    // an empty list of invalidated ones.
    void changed(const char* interface, const char* property, bool value) {
        send(kSessionPath, QStringLiteral("org.freedesktop.DBus.Properties"),
             QStringLiteral("PropertiesChanged"),
             {QString::fromUtf8(interface), QVariantMap{{QString::fromUtf8(property), value}},
              QStringList{}});
    }

    QString sessionAsked;
    int stateReads = 0;

private:
    QDBusConnection bus_;
};

class LogindEventSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        kelto::testing::qtApplication();
        // Without a daemon address the test is skipped and reports the daemon's problem instead.
        if (daemon_.address().empty()) GTEST_SKIP() << daemon_.problem();
        // Fake and source get their own connections under different names, so they are separate
        // peers on the daemon.
        service_ = std::make_unique<FakeLogind>(
            kelto::testing::ownConnection(daemon_.address(), QStringLiteral("fake-logind")));
        source_ = std::make_unique<LogindEventSource>(
            kelto::testing::ownConnection(daemon_.address(), QStringLiteral("kelto")));
        using S = SystemEventSource;
        // Each note returns a slot that appends the name, so events_ keeps the order in which
        // signals arrive.
        auto note = [this](const char* name) { return [this, name] { events_.push_back(name); }; };
        QObject::connect(source_.get(), &S::willSleep, note("willSleep"));
        QObject::connect(source_.get(), &S::didWake, note("didWake"));
        QObject::connect(source_.get(), &S::screenIsLocked, note("locked"));
        QObject::connect(source_.get(), &S::screenIsUnlocked, note("unlocked"));
        QObject::connect(source_.get(), &S::sessionDidResignActive, note("inactive"));
        QObject::connect(source_.get(), &S::sessionDidBecomeActive, note("active"));
    }
    void TearDown() override {
        // The source is destroyed before the fake it talks to.
        source_.reset();
        service_.reset();
    }

    // Waits for `expected` events, then sends a wake as a marker and waits for it: everything
    // sent before has been handled, so an event too many shows as well. The marker counts only
    // after the expected events, as the signals under test may hold a wake of their own.
    void settle(size_t expected) {
        (void)QTest::qWaitFor([&] { return events_.size() >= expected; }, kPatienceMs);
        // The count is taken only after the wait, so any wake among the expected events is not
        // mistaken for the marker.
        const size_t seen = events_.size();
        service_->sleep(false);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return events_.size() > seen && events_.back() == std::string("didWake"); },
            kPatienceMs));
        // Drops the marker, leaving only the events under test.
        events_.pop_back();
    }

    kelto::testing::DBusDaemon daemon_;
    std::unique_ptr<FakeLogind> service_;
    std::unique_ptr<LogindEventSource> source_;
    std::vector<std::string> events_;
};

TEST_F(LogindEventSourceTest, TurnsTheLoginManagersSignalsIntoEvents) {
    // Once the session's state has been read, its signals are watched.
    ASSERT_TRUE(QTest::qWaitFor([&] { return service_->stateReads > 0; }, kPatienceMs));
    // The id asked for is XDG_SESSION_ID, or "auto" when that variable is unset.
    EXPECT_EQ(service_->sessionAsked, qEnvironmentVariable("XDG_SESSION_ID", "auto"));

    service_->sleep(true);
    service_->sleep(false);
    // The lock request and the locker's hint are one lock.
    service_->session("Lock");
    service_->changed("org.freedesktop.login1.Session", "LockedHint", true);
    service_->session("Unlock");
    service_->changed("org.freedesktop.login1.Session", "LockedHint", false);
    // The hint alone, without a request, still locks and unlocks.
    service_->changed("org.freedesktop.login1.Session", "LockedHint", true);
    service_->changed("org.freedesktop.login1.Session", "LockedHint", false);
    // The first state read set the session active: only a change counts.
    service_->changed("org.freedesktop.login1.Session", "Active", true);
    service_->changed("org.freedesktop.login1.Session", "Active", false);
    service_->changed("org.freedesktop.login1.Session", "Active", true);
    service_->changed("org.example.Other", "Active", false);
    const std::vector<std::string> expected{"willSleep", "didWake", "locked",   "unlocked",
                                            "locked",    "unlocked", "inactive", "active"};
    settle(expected.size());

    EXPECT_EQ(events_, expected);
}

TEST(LogindEventSource, WithoutABusItStartsAndSeesNothing) {
    kelto::testing::qtApplication();
    // The socket path does not exist, so the connection fails and the source has no signals to
    // receive.
    LogindEventSource source(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nowhere"),
                                                           QStringLiteral("no-bus")));
    int events = 0;
    QObject::connect(&source, &SystemEventSource::screenIsLocked, [&] { ++events; });
    QTest::qWait(20);
    EXPECT_EQ(events, 0);
    // Drops the named connection so a later test can reuse the name.
    QDBusConnection::disconnectFromBus(QStringLiteral("no-bus"));
}

}  // namespace
}  // namespace kelto::platform
