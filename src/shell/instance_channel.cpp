#include "shell/instance_channel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <sys/socket.h>
#include <unistd.h>

#include "core/log.h"

namespace kelto {
namespace {

const QByteArray kShowRequest = "show\n";
// How long a start waits for the running copy; a copy that hangs must not hang the new one.
constexpr int kAnswerTimeoutMs = 2000;

// Whether the other end of a connection runs as this user.
bool isOwnUser(const QLocalSocket& socket) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer,
                   &size) != 0) {
        return false;
    }
    return peer.uid == getuid();
}

}  // namespace

QString InstanceChannel::socketPath(const std::filesystem::path& dataFolder) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray::fromStdString(dataFolder.lexically_normal().string()),
                                 QCryptographicHash::Sha256)
            .toHex()
            .left(24);
    return folder + QStringLiteral("/kelto-") + QString::fromLatin1(hash) + QStringLiteral(".sock");
}

bool InstanceChannel::askRunningCopyToShow(const std::filesystem::path& dataFolder) {
    QLocalSocket socket;
    socket.connectToServer(socketPath(dataFolder));
    if (!socket.waitForConnected(kAnswerTimeoutMs)) return false;
    // Another user's program at that path is not the running copy, whatever it answers.
    if (!isOwnUser(socket)) return false;
    socket.write(kShowRequest);
    if (!socket.waitForBytesWritten(kAnswerTimeoutMs)) return false;
    // The running copy answers with the same line once it has taken the request.
    while (socket.bytesAvailable() < kShowRequest.size()) {
        if (!socket.waitForReadyRead(kAnswerTimeoutMs)) return false;
    }
    return socket.read(kShowRequest.size()) == kShowRequest;
}

InstanceChannel::InstanceChannel(QObject* parent)
    : QObject(parent), server_(new QLocalServer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &InstanceChannel::accept);
}

InstanceChannel::~InstanceChannel() = default;

bool InstanceChannel::listen(const std::filesystem::path& dataFolder) {
    const QString path = socketPath(dataFolder);
    // Holding the lock, no other copy can be listening there: a file left is a dead copy's.
    QLocalServer::removeServer(path);
    if (!server_->listen(path)) {
        log("app")->warn("Other starts cannot reach this one: {}",
                         server_->errorString().toStdString());
        return false;
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

void InstanceChannel::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!isOwnUser(*socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() < kShowRequest.size()) return;
            const bool isShow = socket->read(kShowRequest.size()) == kShowRequest;
            if (isShow) {
                socket->write(kShowRequest);
                socket->flush();
            }
            socket->disconnectFromServer();
            if (isShow) emit showRequested();
        });
    }
}

}  // namespace kelto
