#pragma once

#include <QObject>
#include <QString>

#include <deque>
#include <filesystem>
#include <optional>

class QLocalSocket;
class QSocketNotifier;
class QTimer;

namespace kelto {

// Lets a second start of the program hand over to the running one: the running copy listens
// on a local socket named after its data folder (in $XDG_RUNTIME_DIR, else in an owner-only
// folder of its own), and a later start asks it to show its main window instead of running
// beside it. Only this user's processes are listened to, and only a few at a time: a flood of
// connections that never finish their request neither uses up the program's descriptors nor
// stops the channel. GUI thread.
class InstanceChannel : public QObject {
    Q_OBJECT
public:
    // Connections waiting for their request; a new one beyond these drops the oldest.
    static constexpr std::size_t kMaximumPending = 8;
    // How long a connection may take to send its request.
    static constexpr int kRequestDeadlineMs = 1000;

    // The socket's path: a hash of the folder keeps long folder names within the socket limit.
    // None when there is no folder for it that is this user's alone.
    static std::optional<QString> socketPath(const std::filesystem::path& dataFolder);

    // Asks the copy running on `dataFolder` to show itself; whether it answered.
    static bool askRunningCopyToShow(const std::filesystem::path& dataFolder);

    explicit InstanceChannel(QObject* parent = nullptr);
    ~InstanceChannel() override;

    // Starts listening for `dataFolder`, replacing a socket file a killed copy left behind;
    // call only while holding the folder's instance lock. Whether it listens.
    bool listen(const std::filesystem::path& dataFolder);

signals:
    // Another start asked for the main window.
    void showRequested();

private:
    void acceptWaiting();
    void take(int descriptor);
    void drop(QLocalSocket* socket);
    void forget(QLocalSocket* socket);

    int listener_ = -1;
    QString path_;
    QSocketNotifier* notifier_ = nullptr;
    // Tries again after the system had no descriptor or memory for a connection.
    QTimer* retry_;
    bool reportedFailure_ = false;
    std::deque<QLocalSocket*> pending_;
};

}  // namespace kelto
