/*
 * Tests FreedesktopNotifier against a fake org.freedesktop.Notifications service on a private
 * D-Bus daemon. The fake records each Notify and CloseNotification call and hands out ids. This
 * lets the tests check escaping, in-place replacement, closing, and click reporting by the
 * notifier's own string identifiers.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

#include "dbus_daemon.h"
#include "platform/linux/freedesktop_notifier.h"
#include "qt_application.h"

namespace kelto::platform {
namespace {

constexpr int kPatienceMs = 30000;

// The desktop's notification service as far as the notifier uses it.
class NotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call {
        uint replaces;
        QString summary;
        QString body;
    };
    std::vector<Call> shown;
    std::vector<uint> closed;

public slots:
    uint Notify(const QString&, uint replaces, const QString&, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap&, int) {
        shown.push_back({replaces, summary, body});
        // Keeps the id being replaced; otherwise it gives 100 plus the number of calls so far, so
        // the first new notification gets 101 and a new one on the third call gets 103.
        return replaces != 0 ? replaces : static_cast<uint>(shown.size()) + 100;
    }
    void CloseNotification(uint id) { closed.push_back(id); }
    QString GetServerInformation(QString& vendor, QString& version, QString& spec) {
        vendor = "test";
        version = "1";
        spec = "1.2";
        return "test";
    }
};

struct Notifications : ::testing::Test {
    void SetUp() override {
        kelto::testing::qtApplication();
        // The daemon member is built before SetUp; an empty address means it did not start, so the
        // test is skipped.
        if (daemon.address().empty()) GTEST_SKIP() << daemon.problem();
    }
    QDBusConnection connect(const QString& name) {
        return QDBusConnection::connectToBus(QString::fromStdString(daemon.address()), name);
    }
    void TearDown() override {
        QDBusConnection::disconnectFromBus("client");
        QDBusConnection::disconnectFromBus("service");
    }

    kelto::testing::DBusDaemon daemon;
};

bool authorised(FreedesktopNotifier& notifier) {
    std::optional<bool> answer;
    notifier.requestAuthorization([&](bool granted) { answer = granted; });
    (void)QTest::qWaitFor([&] { return answer.has_value(); }, kPatienceMs);
    // A timeout counts as refused.
    return answer.value_or(false);
}

// Returns once the service has handled every call the notifier made before, and the calls the
// notifier made on their answers: each round trip queues behind the calls sent before it.
void settle(FreedesktopNotifier& notifier) {
    // The first round trip returns after the service has handled the earlier calls. The second
    // round trip also waits for the calls the notifier made on their answers, such as a close.
    ASSERT_TRUE(authorised(notifier));
    ASSERT_TRUE(authorised(notifier));
}

// With no service on the bus, authorization is refused, and post and remove still return with
// nothing to call.
TEST_F(Notifications, WithoutTheServiceNothingIsAllowed) {
    FreedesktopNotifier notifier(connect("client"));
    EXPECT_FALSE(authorised(notifier));
    notifier.post("update-available", "Kelto 2.0 is available", "Body");
    notifier.remove("update-available");
}

TEST_F(Notifications, PostsReplacesRemovesAndReportsClicksByIdentifier) {
    NotificationService service;
    auto serviceBus = connect("service");
    ASSERT_TRUE(serviceBus.registerObject("/org/freedesktop/Notifications", &service,
                                          QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(serviceBus.registerService("org.freedesktop.Notifications"));
    FreedesktopNotifier notifier(connect("client"));
    ASSERT_TRUE(authorised(notifier));

    notifier.post("update-available", "Kelto 2.0 is available", "A <b>body</b> & more");
    settle(notifier);
    ASSERT_EQ(service.shown.size(), 1u);
    EXPECT_EQ(service.shown[0].summary, "Kelto 2.0 is available");
    // Markup in the body is escaped to plain text, while the summary is passed on unchanged.
    EXPECT_EQ(service.shown[0].body, "A &lt;b&gt;body&lt;/b&gt; &amp; more");
    EXPECT_EQ(service.shown[0].replaces, 0u);
    // The first Notify left one call in shown, so the fake returned 100 + 1.
    const uint id = 101;

    QSignalSpy activated(&notifier, &Notifier::activated);
    auto click = QDBusMessage::createSignal("/org/freedesktop/Notifications",
                                            "org.freedesktop.Notifications", "ActionInvoked");
    // ActionInvoked carries the service's id and the action key; the notifier maps 101 back to its
    // identifier.
    serviceBus.send(QDBusMessage(click) << id << QString("default"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return activated.count() == 1; }, kPatienceMs));
    EXPECT_EQ(activated.first().first().value<std::string>(), "update-available");

    // A second post replaces the first one in place; removed before the service answered it,
    // the answer closes the notification, once.
    notifier.post("update-available", "Kelto 2.1 is available", "Body");
    notifier.remove("update-available");
    settle(notifier);
    ASSERT_EQ(service.shown.size(), 2u);
    EXPECT_EQ(service.shown[1].replaces, id);
    // The close uses the id from the answer to the replacing Notify, which is 101 again, and it is
    // sent once.
    EXPECT_EQ(service.closed, std::vector<uint>{id});

    // A new one after that, removed once shown.
    notifier.post("update-available", "Kelto 2.2 is available", "Body");
    settle(notifier);
    notifier.remove("update-available");
    settle(notifier);
    ASSERT_EQ(service.shown.size(), 3u);
    EXPECT_EQ(service.shown[2].replaces, 0u);
    // After the removal the identifier has no id, so the next post replaces nothing and gets 100 +
    // 3.
    EXPECT_EQ(service.closed, (std::vector<uint>{id, 103}));
}

}  // namespace
}  // namespace kelto::platform

#include "freedesktop_notifier_test.moc"
