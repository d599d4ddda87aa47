/*
 * Times each top-level event the GUI thread delivers and, when the heartbeat reports a gap over
 * the threshold, prints the events that filled it. notify records one Dispatch per outermost
 * delivery into sinceBeat_, with its wall and thread processor time; nested deliveries pass
 * through untimed. beat prints the dispatches of a long gap, then the time no event accounts for,
 * and clears the list on every beat, so each gap sees only its own events.
 */
#include "event_trace.h"

#include <QElapsedTimer>
#include <QMetaEnum>

#include <cstdio>
#include <ctime>

namespace kelto::uibench {
namespace {

// Shorter dispatches are only counted in the gap's total.
constexpr double kListedMs = 0.5;
constexpr int kParentsShown = 3;

QString describe(const QObject* object) {
    QStringList parts;
    // The receiver and up to kParentsShown of its parents, innermost first, each as its class,
    // plus "#name" when it has an object name.
    for (int i = 0; object && i <= kParentsShown; ++i, object = object->parent()) {
        QString part = QString::fromLatin1(object->metaObject()->className());
        if (!object->objectName().isEmpty()) part += QLatin1Char('#') + object->objectName();
        parts << part;
    }
    return parts.join(QStringLiteral(" < "));
}

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

const char* typeName(QEvent::Type type) {
    const char* name = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
    return name ? name : "?";
}

}  // namespace

TracingApplication::TracingApplication(int& argc, char** argv) : QApplication(argc, argv) {}

TracingApplication* TracingApplication::instance() {
    return static_cast<TracingApplication*>(QCoreApplication::instance());
}

bool TracingApplication::notify(QObject* receiver, QEvent* event) {
    // A nested delivery already falls inside the outer dispatch's time, so timing it again would
    // count it twice in the gap.
    if (thresholdMs_ <= 0 || depth_ > 0) {
        ++depth_;
        const bool result = QApplication::notify(receiver, event);
        --depth_;
        return result;
    }
    const QEvent::Type type = event->type();  // the event may be gone afterwards
    QString who = describe(receiver);
    QElapsedTimer clock;
    clock.start();
    const double cpuStart = threadCpuMs();
    ++depth_;
    const bool result = QApplication::notify(receiver, event);
    --depth_;
    sinceBeat_.push_back(
        {type, std::move(who), clock.nsecsElapsed() / 1e6, threadCpuMs() - cpuStart});
    return result;
}

void TracingApplication::markMeasuring() {
    if (thresholdMs_ > 0) std::fprintf(stderr, "-- gaps count from here\n");
}

void TracingApplication::beat(double gapMs) {
    if (thresholdMs_ > 0 && gapMs > thresholdMs_) {
        double listed = 0;
        std::fprintf(stderr, "gap %.1f ms\n", gapMs);
        for (const Dispatch& d : sinceBeat_) {
            listed += d.ms;
            if (d.ms < kListedMs) continue;
            std::fprintf(stderr, "  %6.1f ms (cpu %5.1f)  %-20s %s\n", d.ms, d.cpuMs,
                         typeName(d.type), qPrintable(d.receiver));
        }
        // The rest of the gap: a 30 ms gap whose dispatches total 22 ms prints 8 ms here.
        std::fprintf(stderr, "  %6.1f ms              outside events\n", gapMs - listed);
    }
    sinceBeat_.clear();
}

}  // namespace kelto::uibench
