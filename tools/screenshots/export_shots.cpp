// The export sheet on the window's week, and on a custom range with daily totals and a failure
// shown under the note.

#include "mainwindow/export/export_sheet.h"
#include "shot.h"

namespace kelto::shots {
namespace {

const Registrar period("export-sheet", [](Context& c) {
    auto sheet = std::make_unique<ExportSheet>(
        ExportSheetInputs{c.database, {Period::week, c.now}, false, c.environment()}, c.preferences);
    return Shot{std::move(sheet), {}, {}};
});

const Registrar custom("export-sheet-custom", [](Context& c) {
    auto sheet = std::make_unique<ExportSheet>(
        ExportSheetInputs{c.database, {Period::week, c.now}, false, c.environment()}, c.preferences,
        nullptr,
        [](QWidget*, const QString&, ExportFormat, auto done) {
            done(QStringLiteral("/nonexistent-folder/kelto.csv"));
        });
    ExportSheet* s = sheet.get();
    s->model().setRange(ExportRange::custom);
    s->model().setCustomStart(c.calendar.adding(CalendarUnit::day, -6, c.now));
    s->model().setContent(ExportContent::dailyTotals);
    s->model().prepare();
    Shot shot{std::move(sheet), {}, {}};
    shot.ready = [s] { return s->model().state().errorMessage.has_value(); };
    return shot;
});

}  // namespace
}  // namespace kelto::shots
