/*
 * Reveals a path through the FileManager1 D-Bus interface and opens the nearest existing folder
 * when that call fails. desktopShowsFolders asks the bus for that service, running or activatable,
 * then asks xdg-mime for a folder handler. nearestExistingFolder walks upward from the normalized
 * path.
 */
#include "platform/file_reveal.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusPendingCallWatcher>
#include <QProcess>

#include <filesystem>
#include <system_error>

#include "core/log.h"

namespace kelto::platform {
namespace {

namespace fs = std::filesystem;

const QString kService = QStringLiteral("org.freedesktop.FileManager1");

}  // namespace

std::optional<std::string> nearestExistingFolder(std::string_view path) {
    // Rejected paths give nothing.
    if (!isRevealablePath(path)) return std::nullopt;
    fs::path item = fs::path(path).lexically_normal();
    // "/a/b/" names "/a/b": its folder is "/a".
    if (!item.has_filename() && item.has_relative_path()) item = item.parent_path();
    // A root such as "/" has no folder above it.
    if (item == item.root_path()) return std::nullopt;
    // Starts at the parent and climbs one level at a time. For /a/b/c.txt where only /a exists, it
    // tries /a/b, then /a, and returns "/a". An error from is_directory counts as not a folder.
    for (fs::path folder = item.parent_path();; folder = folder.parent_path()) {
        std::error_code ec;
        if (fs::is_directory(folder, ec)) return folder.string();
        if (folder == folder.root_path()) return std::nullopt;
    }
}

bool desktopShowsFolders(const QDBusConnection& bus) {
    if (const auto* daemon = bus.isConnected() ? bus.interface() : nullptr) {
        // A name that already has an owner answers at once.
        if (daemon->isServiceRegistered(kService).value()) return true;
        const QDBusReply<QStringList> activatable = bus.call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames")));
        // Otherwise a file manager the bus can start on demand also counts.
        if (activatable.isValid() && activatable.value().contains(kService)) return true;
    }
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("inode/directory")});
    // xdg-mime gets three seconds. On timeout it is killed, given half a second to finish, and the
    // answer is no.
    if (!query.waitForFinished(3000)) {
        query.kill();
        query.waitForFinished(500);
        return false;
    }
    // A handler counts only on a normal exit with code 0 and non-blank output.
    return query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0 &&
           !query.readAllStandardOutput().trimmed().isEmpty();
}

void revealInFileManager(const std::string& path, const QDBusConnection& bus,
                         std::function<void(const QUrl& folder)> openFolder) {
    if (!isRevealablePath(path)) return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, QStringLiteral("/org/freedesktop/FileManager1"),
                                       kService, QStringLiteral("ShowItems"));
    // ShowItems takes a list of encoded file URLs and a startup id, sent here as an empty string.
    call << QStringList{QUrl::fromLocalFile(QString::fromStdString(path))
                            .toString(QUrl::FullyEncoded)}
         << QString();
    // No test whether one runs: the bus starts an installed file manager for the call.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    // The watcher is also the connection's context, so the lambda runs in its thread's event loop,
    // and deleteLater frees it after both success and failure.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, path, openFolder = std::move(openFolder)] {
                         watcher->deleteLater();
                         if (!watcher->isError()) return;
                         log("app")->info("No file manager shows {}: {}", path,
                                          watcher->error().message().toStdString());
                         // A folder is shown, never the recorded item opened.
                         if (auto folder = nearestExistingFolder(path)) {
                             // openFolder receives a local file URL for that folder, not the item
                             // itself.
                             openFolder(QUrl::fromLocalFile(QString::fromStdString(*folder)));
                         }
                     });
}

}  // namespace kelto::platform
