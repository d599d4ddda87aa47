// Time to the first complete state of each registered screen model over the three-year data
// set, and the longest stall of the GUI thread meanwhile. See bench/README.md.
//
//     ui_bench --dataset=PATH [--runs N] [--only TEXT] [--trace-gaps=MS]

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/fake/fake_system_info.h"
#include "platform/fake/offscreen_screen.h"
#include "event_trace.h"
#include "shell/kit/background_pool.h"
#include "ui_bench.h"

namespace kelto::uibench {
namespace {

std::vector<Entry>& entries() {
    static std::vector<Entry> list;
    return list;
}

struct Measurement {
    double firstStateMs = -1;  // negative: never completed
    double longestGapMs = 0;
    // The most processor time the GUI thread spent between two beats: its own work, which a
    // busy machine does not stretch as it stretches the gaps.
    double mostGapCpuMs = 0;
};

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Runs the event loop as the program's own does, asleep while nothing is pending, for
// `milliseconds` or until `loop` is told to quit. (Polling processEvents() instead returns
// whenever nothing is pending, so the GUI thread spins a core and the workers get less.)
void runEventLoop(QEventLoop& loop, int milliseconds) {
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(milliseconds);
    loop.exec();
}

void pump(int milliseconds) {
    QEventLoop loop;
    runEventLoop(loop, milliseconds);
}

Measurement measure(const Entry& entry, Context& context, int timeoutMs) {
    Measurement m;
    Run run(context);
    QElapsedTimer sinceTick;
    double cpuAtTick = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(5);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const double gapMs = sinceTick.nsecsElapsed() / 1e6;
        TracingApplication::instance()->beat(gapMs);
        const double cpu = threadCpuMs();
        m.longestGapMs = std::max(m.longestGapMs, gapMs);
        m.mostGapCpuMs = std::max(m.mostGapCpuMs, cpu - cpuAtTick);
        if (run.takeStallsFromNow()) {
            m.longestGapMs = m.mostGapCpuMs = 0;
            TracingApplication::instance()->markMeasuring();
        }
        cpuAtTick = cpu;
        sinceTick.restart();
    });
    heartbeat.start();
    sinceTick.start();
    cpuAtTick = threadCpuMs();
    pump(20);
    m.longestGapMs = m.mostGapCpuMs = 0;

    QEventLoop loop;
    run.whenCompleted([&loop] { loop.quit(); });
    run.measureTimeFromNow();
    entry.setup(run);
    if (!run.completed()) runEventLoop(loop, timeoutMs);
    run.whenCompleted({});
    if (run.completed()) m.firstStateMs = run.completedMs();
    // One more beat, so a stall that ended with the completion is seen.
    pump(15);
    heartbeat.stop();
    run.release();
    kit::backgroundPool().waitForDone();
    QApplication::processEvents();
    return m;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

int run(const std::filesystem::path& dataset, int runs, const std::string& only) {
    const Calendar calendar("Europe/Berlin", "de_DE");
    const Date now = calendar.date(2025, 12, 31, 15, 0);
    AppDatabase database(db::Pool::open(dataset, AppDatabase::configuration()), dataset,
                         "Bench Mac", platform::FakeSystemInfo("Bench Mac"));

    std::printf("%-32s %12s %12s %12s %14s %14s\n", "screen", "first (ms)", "median (ms)",
                "max (ms)", "stall max (ms)", "stall cpu (ms)");
    int failures = 0;
    for (const auto& entry : registeredBenchmarks()) {
        if (!only.empty() && entry.name.find(only) == std::string::npos) continue;
        std::vector<double> times;
        double stall = 0;
        double stallCpu = 0;
        bool complete = true;
        for (int i = 0; i < runs; ++i) {
            platform::FakeUserDefaults defaults;
            kit::Preferences preferences(defaults);
            Context context{database, calendar, now, defaults, preferences};
            const Measurement m = measure(entry, context, 60000);
            if (m.firstStateMs < 0) complete = false;
            times.push_back(m.firstStateMs);
            stall = std::max(stall, m.longestGapMs);
            stallCpu = std::max(stallCpu, m.mostGapCpuMs);
        }
        if (!complete) {
            std::printf("%-32s never reached its first complete state\n", entry.name.c_str());
            ++failures;
            continue;
        }
        std::printf("%-32s %12.1f %12.1f %12.1f %14.1f %14.1f\n", entry.name.c_str(), times.front(),
                    median(times), *std::max_element(times.begin(), times.end()), stall, stallCpu);
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

Registrar::Registrar(std::string name, Setup setup) {
    entries().push_back({std::move(name), std::move(setup)});
}

std::vector<Entry> registeredBenchmarks() {
    std::vector<Entry> out = entries();
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return out;
}

}  // namespace kelto::uibench

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // A desktop's screen: on the offscreen platform's own 800-pixel one the main window was
    // fitted down and grew again at the first visit of a wider section.
    QTemporaryDir screenFolder;
    kelto::platform::useLargeOffscreenScreen(screenFolder, 1920, 1080);
    kelto::uibench::TracingApplication app(argc, argv);
    std::filesystem::path dataset;
    int runs = 5;
    std::string only;
    bool valid = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.starts_with("--dataset=")) dataset = arg.substr(10);
        else if (arg.starts_with("--runs=")) runs = std::atoi(arg.c_str() + 7);
        else if (arg.starts_with("--only=")) only = arg.substr(7);
        else if (arg.starts_with("--trace-gaps=")) app.setThresholdMs(std::atof(arg.c_str() + 13));
        else valid = false;
    }
    if (!valid || dataset.empty() || !std::filesystem::exists(dataset) || runs < 1) {
        std::cerr << "usage: ui_bench --dataset=PATH [--runs=N] [--only=TEXT] [--trace-gaps=MS]\n"
                     "(make the data set with: make_dataset --years 3 PATH)\n";
        return 2;
    }
    try {
        return kelto::uibench::run(dataset, runs, only);
    } catch (const std::exception& e) {
        std::cerr << "ui_bench: " << e.what() << "\n";
        return 1;
    }
}
