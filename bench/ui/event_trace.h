#pragma once

// Which events ran in a long turn of the GUI thread. The application times each top-level event
// it delivers; the heartbeat hands it every gap, and a gap over the threshold is printed with
// the events that filled it (class and name of the receiver and its parents, event type, wall
// and processor time).

#include <QApplication>
#include <QEvent>
#include <QString>

#include <vector>

namespace kelto::uibench {

class TracingApplication : public QApplication {
public:
    TracingApplication(int& argc, char** argv);

    static TracingApplication* instance();

    // Gaps longer than this are printed to stderr; zero turns tracing off.
    void setThresholdMs(double ms) { thresholdMs_ = ms; }
    // The heartbeat saw a gap of gapMs since its previous beat.
    void beat(double gapMs);
    // Gaps from here on count (printed while tracing).
    void markMeasuring();

    bool notify(QObject* receiver, QEvent* event) override;

private:
    struct Dispatch {
        QEvent::Type type;
        QString receiver;
        double ms;
        double cpuMs;  // this thread's processor time: what the load average does not stretch
    };

    std::vector<Dispatch> sinceBeat_;
    double thresholdMs_ = 0;
    int depth_ = 0;
};

}  // namespace kelto::uibench
