#pragma once

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

class QSocketNotifier;

namespace kelto {

// Turns SIGINT, SIGTERM and SIGHUP into a normal quit of the event loop, so that everything
// that runs on quitting (the tracker saves its open segment) runs. A second signal while
// quitting ends the process at once. One instance per process.
//
// The event loop may never come to it: the window's thread held by a file or a server that
// never answers. A watchdog thread then ends the process `grace` after the signal unless this
// object has gone by then (the quit is done): it runs the last words first, which save what
// they can by their deadline and keep the rest in a file, and the process exits with 128 plus
// the signal's number once they are done, or `kLastWordsAfterDeadline` after their deadline.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    using LastWords = std::function<void(std::chrono::steady_clock::time_point deadline)>;

    static constexpr std::chrono::milliseconds kGrace{3000};
    // How long the last words may wait on others (a lock another program holds).
    static constexpr std::chrono::milliseconds kLastWords{1000};
    // How long they are waited for after that: what they then keep in a file may wait its turn
    // for a core or the disk for long on a busy machine.
    static constexpr std::chrono::milliseconds kLastWordsAfterDeadline{4000};

    explicit QuitSignals(QObject* parent = nullptr, std::chrono::milliseconds grace = kGrace);
    ~QuitSignals() override;

    // What runs on the watchdog's thread before the process ends; it must stay valid while
    // this object lives, and may run while the window's thread is anywhere.
    void setLastWords(LastWords lastWords);

private:
    struct Watch;

    void received();

    QSocketNotifier* notifier_ = nullptr;
    // Shared with the watchdog's thread.
    std::shared_ptr<Watch> watch_;
    std::thread watchdog_;
};

}  // namespace kelto
