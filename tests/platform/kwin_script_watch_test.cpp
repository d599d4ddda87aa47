#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/bus_connection.h"
#include "platform/dbus_daemon.h"
#include "platform/linux/front_window.h"
#include "platform/linux/kwin_script_watch.h"
#include "platform/qt_application.h"
#include "support/scoped_environment.h"

namespace kelto::platform {
namespace {

// KWin's scripting service as far as the watch uses it: it keeps the scripts it is given.
class FakeScripting : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Scripting")
public:
    QStringList loaded;
    int started = 0;

public slots:
    Q_SCRIPTABLE int loadScript(const QString& path, const QString& plugin) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        loaded << plugin + ": " + QString::fromUtf8(file.readAll());
        return loaded.size();
    }
    Q_SCRIPTABLE bool unloadScript(const QString&) { return true; }
    Q_SCRIPTABLE void start() { ++started; }
};

// A KWin: a connection of its own that owns org.kde.KWin and offers scripting.
struct FakeKWin {
    FakeKWin(const std::string& address, const QString& name)
        : bus(QDBusConnection::connectToBus(QString::fromStdString(address), name)) {
        bus.registerObject("/Scripting", &scripting, QDBusConnection::ExportScriptableSlots);
        bus.registerService("org.kde.KWin");
    }
    ~FakeKWin() { QDBusConnection::disconnectFromBus(bus.name()); }
    QDBusConnection bus;
    FakeScripting scripting;
};

// Sends a report as `caller`; the error's name when it was refused, empty when taken.
QString report(QDBusConnection caller, const QString& to, const QStringList& facts) {
    auto message = QDBusMessage::createMethodCall(to, KWinScriptWatch::kObjectPath,
                                                  "org.kelto.KWinReport", "Activated");
    for (const auto& fact : facts) message << fact;
    QDBusPendingCallWatcher call(caller.asyncCall(message));
    EXPECT_TRUE(QTest::qWaitFor([&] { return call.isFinished(); }, 10000));
    return call.isError() ? call.error().name() : QString();
}

// The watch loads its script into KWin, takes the active window only from KWin's connection,
// refuses everyone else on the bus, and loads the script again into a restarted KWin.
TEST(KWinScriptWatch, TakesReportsOnlyFromKWinAndFollowsItsRestarts) {
    kelto::testing::qtApplication();
    kelto::testing::DBusDaemon daemon;
    if (daemon.address().empty()) GTEST_SKIP() << daemon.problem();
    QTemporaryDir runtime;
    kelto::testing::ScopedEnvironment environment("XDG_RUNTIME_DIR", runtime.path().toStdString());
    auto own = kelto::testing::ownConnection(daemon.address(), "kelto");
    auto other = kelto::testing::ownConnection(daemon.address(), "other");
    ASSERT_TRUE(own.isConnected() && other.isConnected());

    auto kwin = std::make_unique<FakeKWin>(daemon.address(), "kwin");
    auto front = std::make_shared<FrontWindowState>();
    KWinScriptWatch watch(front, own);
    ASSERT_TRUE(QTest::qWaitFor([&] { return kwin->scripting.started > 0; }, 10000));
    ASSERT_EQ(kwin->scripting.loaded.size(), 1);
    // The script reports to this connection, which the bus names.
    EXPECT_TRUE(kwin->scripting.loaded[0].startsWith(QString(KWinScriptWatch::kPluginName) + ": "));
    EXPECT_TRUE(kwin->scripting.loaded[0].contains('"' + own.baseService() + '"'));

    const QStringList dolphin = {"{1b2c}", "org.kde.dolphin", "Home \u2014 Dolphin", "4242"};
    EXPECT_EQ(report(other, own.baseService(), dolphin), "org.freedesktop.DBus.Error.AccessDenied");
    EXPECT_EQ(front->current(), std::nullopt);

    EXPECT_EQ(report(kwin->bus, own.baseService(), dolphin), "");
    auto window = front->current();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->pid, 4242);
    EXPECT_EQ(window->facts.className, "org.kde.dolphin");
    EXPECT_EQ(window->title, "Home \u2014 Dolphin");
    // A pid that is no number names no process.
    EXPECT_EQ(report(kwin->bus, own.baseService(), {"{1b2c}", "org.kde.dolphin", "Home", "x"}), "");
    EXPECT_EQ(front->current()->pid, 0);
    EXPECT_EQ(report(kwin->bus, own.baseService(), {"", "", "", ""}), "");
    EXPECT_EQ(front->current(), std::nullopt);

    // KWin restarts: the old connection's word no longer counts, the new one gets the script.
    EXPECT_EQ(report(kwin->bus, own.baseService(), dolphin), "");
    kwin.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !front->current(); }, 10000));
    kwin = std::make_unique<FakeKWin>(daemon.address(), "kwin-again");
    ASSERT_TRUE(QTest::qWaitFor([&] { return kwin->scripting.started > 0; }, 10000));
    EXPECT_EQ(report(other, own.baseService(), dolphin), "org.freedesktop.DBus.Error.AccessDenied");
    EXPECT_EQ(report(kwin->bus, own.baseService(), dolphin), "");
    EXPECT_TRUE(front->current());
}

}  // namespace
}  // namespace kelto::platform

#include "kwin_script_watch_test.moc"
