#pragma once

#include <QObject>
#include <QString>

#include <filesystem>

class QLocalServer;

namespace kelto {

// Lets a second start of the program hand over to the running one: the running copy listens
// on a local socket named after its data folder (in $XDG_RUNTIME_DIR, owner-only), and a
// later start asks it to show its main window instead of running beside it. Only this user's
// processes are listened to. GUI thread.
class InstanceChannel : public QObject {
    Q_OBJECT
public:
    // The socket's path: a hash of the folder keeps long folder names within the socket limit.
    static QString socketPath(const std::filesystem::path& dataFolder);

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
    void accept();

    QLocalServer* server_;
};

}  // namespace kelto
