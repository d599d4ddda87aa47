/*
 * Tests which paths may be revealed, how the nearest existing folder above an item is found, and
 * revealInFileManager over a private D-Bus daemon. A fake org.freedesktop.FileManager1 object
 * records the URIs it is asked to show. When no file manager takes the call, the reveal's callback
 * gets the folder to open instead. Reveals answer later, so the fixture pumps Qt events while it
 * waits.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "dbus_daemon.h"
#include "platform/file_reveal.h"
#include "qt_application.h"
#include "support/scoped_environment.h"

namespace kelto::platform {
namespace {

namespace fs = std::filesystem;

// Upper bound in milliseconds for each wait on the bus; a wait that runs out ends with whatever
// has arrived.
constexpr int kPatienceMs = 30000;

// The desktop's file manager as far as a reveal uses it.
class FileManagerService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;

public slots:
    void ShowItems(const QStringList& uris, const QString&) { shown += uris; }
};

TEST(RevealablePath, OnlyAbsolutePaths) {
    using namespace std::string_literals;
    EXPECT_TRUE(isRevealablePath("/home/me/report.pdf"));
    EXPECT_TRUE(isRevealablePath("/"));
    // Relative, home-relative, URL-form, empty and embedded-NUL paths are all refused; only a
    // plain absolute path counts.
    for (std::string path :
         {""s, "report.pdf"s, "~/report.pdf"s, "./x"s, "file:///etc"s, "/home/me/a\0b"s}) {
        EXPECT_FALSE(isRevealablePath(path)) << path;
    }
}

TEST(NearestExistingFolder, IsAboveTheItemAndExists) {
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    fs::create_directories(root / "docs/sub");
    std::ofstream(root / "docs/report.pdf") << "x";
    fs::create_symlink(root / "docs", root / "link");
    const std::string docs = (root / "docs").string();
    // A file or folder yields its parent, never itself, and missing components are skipped upward.
    // The link cases stay on the link's own path: link/report.pdf gives root/link, not docs.
    // Relative, empty and root paths give nothing.
    struct Case {
        std::string path;
        std::optional<std::string> expected;
    } cases[] = {
        {docs + "/report.pdf", docs},
        {docs + "/report.pdf/", docs},
        {docs + "/sub", docs},
        {docs + "/sub/", docs},
        {docs + "/gone/deeper/x.txt", docs},
        {docs + "/sub/../report.pdf", docs},
        {(root / "link").string(), root.string()},
        {(root / "link/report.pdf").string(), (root / "link").string()},
        {"docs/report.pdf", std::nullopt},
        {"", std::nullopt},
        {"/", std::nullopt},
        {"/nonexistent-top", "/"},
    };
    for (const auto& c : cases) EXPECT_EQ(nearestExistingFolder(c.path), c.expected) << c.path;
}

class RevealTest : public ::testing::Test {
protected:
    void SetUp() override {
        kelto::testing::qtApplication();
        root_ = dir_.path().toStdString();
        fs::create_directories(root_ / "docs");
        std::ofstream(root_ / "docs/report.pdf") << "x";
    }
    void start() {
        daemon_ = std::make_unique<kelto::testing::DBusDaemon>();
        // An empty address means the daemon did not start, so the test is skipped with the
        // daemon's reason.
        if (daemon_->address().empty()) GTEST_SKIP() << daemon_->problem();
    }
    QDBusConnection connect(const QString& name) {
        return QDBusConnection::connectToBus(QString::fromStdString(daemon_->address()), name);
    }
    // Qt hands back an existing connection for a name that is still registered, so dropping these
    // keeps the next test's connect from reusing one bound to this test's daemon.
    void TearDown() override {
        QDBusConnection::disconnectFromBus("client");
        QDBusConnection::disconnectFromBus("service");
    }
    // Reveals the report; returns the folder the fallback opened, if it did in time.
    std::optional<QUrl> reveal(const std::function<bool()>& done) {
        std::optional<QUrl> opened;
        revealInFileManager((root_ / "docs/report.pdf").string(), connect("client"),
                            [&](const QUrl& folder) { opened = folder; });
        // The call returns before any answer.
        EXPECT_EQ(opened, std::nullopt);
        (void)QTest::qWaitFor([&] { return opened.has_value() || done(); }, kPatienceMs);
        return opened;
    }

    QTemporaryDir dir_;
    fs::path root_;
    std::unique_ptr<kelto::testing::DBusDaemon> daemon_;
};

TEST_F(RevealTest, TheRunningFileManagerShowsTheItem) {
    start();
    if (HasFatalFailure() || IsSkipped()) return;
    FileManagerService service;
    QDBusConnection bus = connect("service");
    ASSERT_TRUE(bus.registerService("org.freedesktop.FileManager1"));
    ASSERT_TRUE(bus.registerObject("/org/freedesktop/FileManager1", &service,
                                   QDBusConnection::ExportAllSlots));
    // The running service answers, so the fallback never fires and the item itself is shown as a
    // file URI.
    EXPECT_EQ(reveal([&] { return !service.shown.isEmpty(); }), std::nullopt);
    EXPECT_EQ(service.shown,
              QStringList{
                  QUrl::fromLocalFile(QString::fromStdString((root_ / "docs/report.pdf").string()))
                      .toString()});
}

// No file manager runs, but the bus can start one: it is asked to. This one exits without
// taking the name, so the fallback opens the folder, never the file.
TEST_F(RevealTest, TheBusStartsTheFileManagerAndTheFallbackOpensTheFolder) {
    const fs::path data = root_ / "data";
    const fs::path started = root_ / "started";
    fs::create_directories(data / "dbus-1/services");
    // The service file lets the bus activate a file manager whose command marks that it ran and
    // then exits with status 1 without owning the name.
    std::ofstream(data / "dbus-1/services/org.freedesktop.FileManager1.service")
        << "[D-BUS Service]\nName=org.freedesktop.FileManager1\nExec=/bin/sh -c \"touch "
        << started.string() << "; exit 1\"\n";
    // Set before start so that the new daemon looks for services in this data folder.
    kelto::testing::ScopedEnvironment environment(
        {{"XDG_DATA_HOME", data.string()}, {"XDG_DATA_DIRS", data.string()}});
    start();
    if (HasFatalFailure() || IsSkipped()) return;
    // Only the fallback can end this wait early.
    const auto opened = reveal([] { return false; });
    EXPECT_TRUE(fs::exists(started));
    EXPECT_EQ(opened, QUrl::fromLocalFile(QString::fromStdString((root_ / "docs").string())));
}

}  // namespace
}  // namespace kelto::platform

#include "file_reveal_test.moc"
