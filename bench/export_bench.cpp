// Exports all time of a database written by make_dataset, as CSV and as JSON, to a file:
//
//     export_bench --dataset=PATH [benchmark flags]
//
// Each run writes the whole file once; "peak_rss_MB" is the process's peak resident memory
// after the run, so memory that grew with the rows would show there.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dataset_main.h"
#include "db/pool.h"
#include "reporting/exporter.h"
#include "storage/app_database.h"

namespace kelto {
namespace {

namespace fs = std::filesystem;

fs::path datasetPath;

double peakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void BM_ExportAllTime(benchmark::State& state, ExportContent content, ExportFormat format) {
    auto pool = db::Pool::open(datasetPath, AppDatabase::configuration());
    const Calendar calendar("Europe/Berlin", "de_DE");
    const fs::path output =
        fs::temp_directory_path() / ("kelto-export-bench." + std::string(fileExtension(format)));
    for (auto _ : state) {
        std::ofstream out(output, std::ios::binary | std::ios::trunc);
        pool->read([&](db::Connection& db) {
            const Date now = currentDate();
            Exporter::exportTo(out, db, content, format, Exporter::allTime(db, now), now, calendar);
        });
    }
    state.counters["file_MB"] = static_cast<double>(fs::file_size(output)) / 1e6;
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
    fs::remove(output);
}

BENCHMARK_CAPTURE(BM_ExportAllTime, segments_csv, ExportContent::segments, ExportFormat::csv)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExportAllTime, segments_json, ExportContent::segments, ExportFormat::json)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExportAllTime, daily_totals_csv, ExportContent::dailyTotals, ExportFormat::csv)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExportAllTime, daily_totals_json, ExportContent::dailyTotals,
                  ExportFormat::json)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelto

int main(int argc, char** argv) {
    return kelto::bench::runWithDataset(argc, argv, "export_bench", kelto::datasetPath);
}
