// The export sheet preparing all time of the data set: the time until the file is made (the
// save panel opens before that, as soon as the file's name is known: its time is printed), stalls
// of the GUI thread meanwhile, and the growth of the peak resident memory (the file is streamed
// to disk, never held whole).

#include <QFile>

#include <chrono>
#include <cstdio>
#include <memory>

#include "mainwindow/export/export_sheet.h"
#include "ui_bench.h"

namespace kelto::uibench {
namespace {

long peakResidentKilobytes() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

const Registrar allTime("export-all-time", [](Run& run) {
    auto& c = run.context();
    const long before = peakResidentKilobytes();
    const auto start = std::make_shared<std::chrono::steady_clock::time_point>();
    auto panelMs = std::make_shared<double>(-1);
    auto* sheet = run.keep(std::make_unique<ExportSheet>(
        ExportSheetInputs{c.database, {Period::day, c.now}, true, c.environment()}, c.preferences,
        nullptr, [start, panelMs](QWidget*, const QString&, ExportFormat, auto) {
            *panelMs = std::chrono::duration<double, std::milli>(
                           std::chrono::steady_clock::now() - *start)
                           .count();
        }));
    sheet->show();
    QObject::connect(&sheet->model(), &ExportSheetModel::changed, sheet,
                     [&run, sheet, before, panelMs] {
                         const auto& s = sheet->model().state();
                         if (s.isWorking) return;
                         std::fprintf(stderr,
                                      "export-all-time: %s, save panel after %.1f ms, peak RSS "
                                      "grew by %ld MB\n",
                                      s.errorMessage ? s.errorMessage->c_str() : "prepared",
                                      *panelMs, (peakResidentKilobytes() - before) / 1024);
                         run.complete();
                     });
    *start = std::chrono::steady_clock::now();
    sheet->model().prepare();
});

}  // namespace
}  // namespace kelto::uibench
