// The export sheet preparing all time of the data set: the time until the save panel would
// open, stalls of the GUI thread meanwhile, and the growth of the peak resident memory (the
// file is streamed to disk, never held whole).

#include <QFile>

#include <cstdio>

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
    auto* sheet = run.keep(std::make_unique<ExportSheet>(
        ExportSheetInputs{c.database, {Period::day, c.now}, true, c.environment()}, c.preferences,
        nullptr, [](QWidget*, const QString&, ExportFormat, auto) {}));
    sheet->show();
    QObject::connect(&sheet->model(), &ExportSheetModel::changed, sheet, [&run, sheet, before] {
        const auto& s = sheet->model().state();
        if (s.isWorking) return;
        std::fprintf(stderr, "export-all-time: %s, peak RSS grew by %ld MB\n",
                     s.errorMessage ? s.errorMessage->c_str() : "prepared",
                     (peakResidentKilobytes() - before) / 1024);
        run.complete();
    });
    sheet->model().prepare();
});

}  // namespace
}  // namespace kelto::uibench
