/*
 * Desktop actions carried out through Qt's desktop services and the file-reveal helpers on the
 * session D-Bus.
 */
#include "platform/workspace.h"

#include <QDesktopServices>
#include <QUrl>

#include "platform/file_reveal.h"

namespace kelto::platform {

// Empty, relative, or containing a NUL byte gives false; "/tmp/a" is accepted, "a/b" is not.
bool isRevealablePath(std::string_view path) {
    return !path.empty() && path.front() == '/' && path.find('\0') == std::string_view::npos;
}

void Workspace::openURL(const std::string& url) {
    // StrictMode makes malformed encodings invalid, and an invalid address is dropped without
    // opening anything.
    QUrl parsed = QUrl::fromEncoded(QByteArray::fromStdString(url), QUrl::StrictMode);
    if (parsed.isValid()) QDesktopServices::openUrl(parsed);
}

void Workspace::revealFile(const std::string& absolutePath) {
    revealInFileManager(absolutePath, QDBusConnection::sessionBus(),
                        [](const QUrl& folder) { QDesktopServices::openUrl(folder); });
}

bool Workspace::showsFolders() const { return desktopShowsFolders(QDBusConnection::sessionBus()); }

}  // namespace kelto::platform
