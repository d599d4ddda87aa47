/*
 * Writes a one-screen JSON description for Qt's offscreen platform and points QT_QPA_PLATFORM at
 * that file.
 */
#include "platform/fake/offscreen_screen.h"

#include <QFile>

namespace kelto::platform {

void useLargeOffscreenScreen(const QTemporaryDir& folder, int width, int height) {
    // Acts only when the variable is exactly "offscreen"; any other value, including one that
    // already carries options, stays as it is.
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen" || !folder.isValid()) return;
    const QString config = folder.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    const QByteArray text = QStringLiteral(R"({"screens": [{"name": "offscreen", "x": 0, "y": 0, )"
                                           R"("width": %1, "height": %2, "logicalDpi": 96, )"
                                           R"("logicalBaseDpi": 96}]})")
                                .arg(width)
                                .arg(height)
                                .toUtf8();
    // A failed open or a short write leaves the environment unchanged, so Qt keeps its default
    // screen.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) return;
    file.close();
    // For example, with a folder path and 1920 by 1080, the variable becomes
    // "offscreen:configfile=" followed by the folder's screen.json path.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
}

}  // namespace kelto::platform
