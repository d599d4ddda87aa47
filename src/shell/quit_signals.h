#pragma once

#include <QObject>

class QSocketNotifier;

namespace kelto {

// Turns SIGINT, SIGTERM and SIGHUP into a normal quit of the event loop, so that everything
// that runs on quitting (the tracker saves its open segment) runs. A second signal while
// quitting ends the process at once. One instance per process.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

private:
    void received();

    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace kelto
