#include "shell/instance_channel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/log.h"

namespace kelto {
namespace {

namespace fs = std::filesystem;

const QByteArray kShowRequest = "show\n";
// How long a start waits for the running copy; a copy that hangs must not hang the new one.
constexpr int kAnswerTimeoutMs = 2000;
// How long to wait before accepting again after the system had no descriptor to spare.
constexpr int kRetryMs = 100;
constexpr int kBacklog = 16;

// Whether the other end of a connection runs as this user.
bool isOwnUser(int descriptor) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return false;
    return peer.uid == getuid();
}

// $XDG_RUNTIME_DIR, else a folder of this user's in the temporary folder: created owner-only,
// and used only while it is a real folder of this user's that nobody else may enter, since a
// shared folder would let another user take the socket's place.
std::optional<fs::path> runtimeFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
        return fs::path(runtime);
    }
    const fs::path folder =
        fs::path(QDir::tempPath().toStdString()) / ("kelto-" + std::to_string(getuid()));
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        log("app")->warn("Could not create {}: {}", folder.string(), std::strerror(errno));
        return std::nullopt;
    }
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
        (info.st_mode & 077) != 0) {
        log("app")->warn(
            "{} is not a folder of this user's alone: other starts cannot reach "
            "this one",
            folder.string());
        return std::nullopt;
    }
    return folder;
}

}  // namespace

std::optional<QString> InstanceChannel::socketPath(const fs::path& dataFolder) {
    auto folder = runtimeFolder();
    if (!folder) return std::nullopt;
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray::fromStdString(dataFolder.lexically_normal().string()),
                                 QCryptographicHash::Sha256)
            .toHex()
            .left(24);
    return QString::fromStdString(folder->string()) + QStringLiteral("/kelto-") +
           QString::fromLatin1(hash) + QStringLiteral(".sock");
}

bool InstanceChannel::askRunningCopyToShow(const fs::path& dataFolder) {
    auto path = socketPath(dataFolder);
    if (!path) return false;
    QLocalSocket socket;
    socket.connectToServer(*path);
    if (!socket.waitForConnected(kAnswerTimeoutMs)) return false;
    // Another user's program at that path is not the running copy, whatever it answers.
    if (!isOwnUser(static_cast<int>(socket.socketDescriptor()))) return false;
    socket.write(kShowRequest);
    if (!socket.waitForBytesWritten(kAnswerTimeoutMs)) return false;
    // The running copy answers with the same line once it has taken the request.
    while (socket.bytesAvailable() < kShowRequest.size()) {
        if (!socket.waitForReadyRead(kAnswerTimeoutMs)) return false;
    }
    return socket.read(kShowRequest.size()) == kShowRequest;
}

InstanceChannel::InstanceChannel(QObject* parent) : QObject(parent), retry_(new QTimer(this)) {
    retry_->setSingleShot(true);
    retry_->setInterval(kRetryMs);
    connect(retry_, &QTimer::timeout, this, [this] {
        notifier_->setEnabled(true);
        acceptWaiting();
    });
}

InstanceChannel::~InstanceChannel() {
    if (listener_ < 0) return;
    ::close(listener_);
    ::unlink(path_.toLocal8Bit().constData());
}

bool InstanceChannel::listen(const fs::path& dataFolder) {
    auto path = socketPath(dataFolder);
    if (!path || listener_ >= 0) return false;
    const QByteArray file = path->toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (static_cast<std::size_t>(file.size()) >= sizeof address.sun_path) {
        log("app")->warn("Other starts cannot reach this one: the path {} is too long",
                         file.toStdString());
        return false;
    }
    std::memcpy(address.sun_path, file.constData(), static_cast<std::size_t>(file.size()));
    // Holding the lock, no other copy can be listening there: a file left is a dead copy's.
    ::unlink(file.constData());
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (descriptor < 0 ||
        ::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(file.constData(), 0600) != 0 || ::listen(descriptor, kBacklog) != 0) {
        log("app")->warn("Other starts cannot reach this one: {}", std::strerror(errno));
        if (descriptor >= 0) ::close(descriptor);
        return false;
    }
    listener_ = descriptor;
    path_ = *path;
    notifier_ = new QSocketNotifier(listener_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &InstanceChannel::acceptWaiting);
    return true;
}

void InstanceChannel::acceptWaiting() {
    for (;;) {
        const int descriptor = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (descriptor >= 0) {
            reportedFailure_ = false;
            take(descriptor);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return;
        // Out of descriptors or memory: the socket stays, and is tried again shortly with the
        // oldest waiting connection given up.
        if (!reportedFailure_) {
            log("app")->warn("Another start waits to be answered: {}", std::strerror(errno));
            reportedFailure_ = true;
        }
        if (!pending_.empty()) drop(pending_.front());
        notifier_->setEnabled(false);
        retry_->start();
        return;
    }
}

void InstanceChannel::take(int descriptor) {
    if (!isOwnUser(descriptor)) {
        ::close(descriptor);
        return;
    }
    if (pending_.size() >= kMaximumPending) drop(pending_.front());
    auto* socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(descriptor);
        delete socket;
        return;
    }
    pending_.push_back(socket);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QObject::destroyed, this, [this, socket] { forget(socket); });
    QTimer::singleShot(kRequestDeadlineMs, socket, [this, socket] { drop(socket); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (socket->bytesAvailable() < kShowRequest.size()) return;
        forget(socket);
        const bool isShow = socket->read(kShowRequest.size()) == kShowRequest;
        if (isShow) {
            socket->write(kShowRequest);
            socket->flush();
        }
        socket->disconnectFromServer();
        if (isShow) emit showRequested();
    });
}

void InstanceChannel::drop(QLocalSocket* socket) {
    forget(socket);
    socket->abort();
    socket->deleteLater();
}

void InstanceChannel::forget(QLocalSocket* socket) {
    pending_.erase(std::remove(pending_.begin(), pending_.end(), socket), pending_.end());
}

}  // namespace kelto
