#include "platform/file_reveal.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

#include <filesystem>
#include <system_error>

#include "core/log.h"

namespace kelto::platform {
namespace {

namespace fs = std::filesystem;

const QString kService = QStringLiteral("org.freedesktop.FileManager1");

}  // namespace

std::optional<std::string> nearestExistingFolder(std::string_view path) {
    if (!isRevealablePath(path)) return std::nullopt;
    fs::path item = fs::path(path).lexically_normal();
    // "/a/b/" names "/a/b": its folder is "/a".
    if (!item.has_filename() && item.has_relative_path()) item = item.parent_path();
    if (item == item.root_path()) return std::nullopt;
    for (fs::path folder = item.parent_path();; folder = folder.parent_path()) {
        std::error_code ec;
        if (fs::is_directory(folder, ec)) return folder.string();
        if (folder == folder.root_path()) return std::nullopt;
    }
}

void revealInFileManager(const std::string& path, const QDBusConnection& bus,
                         std::function<void(const QUrl& folder)> openFolder) {
    if (!isRevealablePath(path)) return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, QStringLiteral("/org/freedesktop/FileManager1"),
                                       kService, QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(QString::fromStdString(path))
                            .toString(QUrl::FullyEncoded)}
         << QString();
    // No test whether one runs: the bus starts an installed file manager for the call.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, path, openFolder = std::move(openFolder)] {
                         watcher->deleteLater();
                         if (!watcher->isError()) return;
                         log("app")->info("No file manager shows {}: {}", path,
                                          watcher->error().message().toStdString());
                         // A folder is shown, never the recorded item opened.
                         if (auto folder = nearestExistingFolder(path)) {
                             openFolder(QUrl::fromLocalFile(QString::fromStdString(*folder)));
                         }
                     });
}

}  // namespace kelto::platform
