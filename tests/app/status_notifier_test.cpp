#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/qt_application.h"
#include "support/desktop_fixture.h"

namespace kelto {
namespace {

constexpr int kPatienceMs = 30000;

// The part of a StatusNotifier tray host that items talk to: it says a host is there and
// notes the items that register.
class StatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
public:
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList registeredItems() const { return items; }

    QStringList items;

public slots:
    void RegisterStatusNotifierItem(const QString& service) { items << service; }
    void RegisterStatusNotifierHost(const QString&) {}
};

// The tooltip title an item carries; none when it cannot be read.
std::optional<QString> toolTipTitle(QDBusConnection& bus, const QString& item) {
    QDBusMessage get = QDBusMessage::createMethodCall(item, "/StatusNotifierItem",
                                                      "org.freedesktop.DBus.Properties", "Get");
    get << QString("org.kde.StatusNotifierItem") << QString("ToolTip");
    // The program may be asking this host meanwhile: it is answered while the read waits.
    QDBusPendingCall pending = bus.asyncCall(get, kPatienceMs);
    (void)QTest::qWaitFor([&] { return pending.isFinished(); }, kPatienceMs);
    const QDBusMessage reply = pending.reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        ADD_FAILURE() << reply.errorMessage().toStdString();
        return std::nullopt;
    }
    const QDBusArgument tip =
        reply.arguments().first().value<QDBusVariant>().variant().value<QDBusArgument>();
    QString icon, title, description;
    tip.beginStructure();
    tip >> icon;
    tip.beginArray();
    while (!tip.atEnd()) {
        int width = 0, height = 0;
        QByteArray pixels;
        tip.beginStructure();
        tip >> width >> height >> pixels;
        tip.endStructure();
    }
    tip.endArray();
    tip >> title >> description;
    tip.endStructure();
    return title;
}

// On a tray host that speaks StatusNotifier, the icon's tooltip is the plain text, which such
// hosts show as it is.
TEST(StatusNotifierTray, TheIconCarriesItsToolTipAsPlainText) {
    testing::DesktopFixture desktop({.tray = false});
    if (!desktop.ready()) GTEST_SKIP() << desktop.problem();
    testing::qtApplication();
    QDBusConnection bus =
        QDBusConnection::connectToBus(QString::fromStdString(desktop.busAddress()), "host");
    StatusNotifierWatcher watcher;
    ASSERT_TRUE(bus.registerService("org.kde.StatusNotifierWatcher"));
    ASSERT_TRUE(
        bus.registerObject("/StatusNotifierWatcher", &watcher, QDBusConnection::ExportAllContents));

    QTemporaryDir home;
    const std::filesystem::path root = home.path().toStdString();
    std::filesystem::create_directories(root / "run");
    std::filesystem::permissions(root / "run", std::filesystem::perms::owner_all);
    const auto log = root / "kelto.log";
    testing::ChildProgram kelto(
        {KELTO_PROGRAM},
        desktop.environment({"HOME=" + root.string(), "XDG_DATA_HOME=" + (root / "data").string(),
                             "XDG_CONFIG_HOME=" + (root / "config").string(),
                             "XDG_RUNTIME_DIR=" + (root / "run").string()}),
        log.string());
    ASSERT_TRUE(kelto.started());
    const bool registered = QTest::qWaitFor([&] { return !watcher.items.isEmpty(); }, kPatienceMs);
    std::stringstream output;
    output << std::ifstream(log).rdbuf();
    ASSERT_TRUE(registered) << output.str();
    EXPECT_EQ(toolTipTitle(bus, watcher.items.first()), QString("Kelto"));
    EXPECT_EQ(kelto.terminate(), 0) << std::ifstream(log).rdbuf();
    QDBusConnection::disconnectFromBus("host");
}

}  // namespace
}  // namespace kelto

#include "status_notifier_test.moc"
