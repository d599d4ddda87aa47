// Report loads over a database written by make_dataset, as the reports and Today screens run
// them:
//
//     report_bench --dataset=PATH [benchmark flags]
//
// "Now" is the end of the newest segment, in Europe/Berlin: Today is its day, the year its
// calendar year (all of it elapsed for a set that ends on 31 December).

#include <benchmark/benchmark.h>

#include <filesystem>

#include "dataset_main.h"
#include "db/pool.h"
#include "reporting/report_data.h"
#include "storage/app_database.h"

namespace kelto {
namespace {

namespace fs = std::filesystem;

fs::path datasetPath;

struct Dataset {
    Calendar calendar{"Europe/Berlin", "de_DE"};
    std::unique_ptr<db::Pool> pool = db::Pool::open(datasetPath, AppDatabase::configuration());
    Date now = pool->read([](db::Connection& db) {
        return dateFromSecondsSince1970(
            *db::fetchOne<double>(db, "SELECT MAX(ended_at) FROM activity_segment"));
    });
};

const Dataset& dataset() {
    static const Dataset data;
    return data;
}

// As the screens load: a long period's rows in parts on the pool's free readers.
void BM_ReportLoad(benchmark::State& state, Period period) {
    const Dataset& d = dataset();
    const PeriodSelection selection{period, d.now};
    for (auto _ : state) {
        auto report = d.pool->read([&](db::Connection& db) {
            return ReportQueries::load(db, selection, d.now, d.calendar, d.pool.get());
        });
        benchmark::DoNotOptimize(report);
    }
}

// The same on the one connection of the read.
void BM_ReportLoadOneReader(benchmark::State& state, Period period) {
    const Dataset& d = dataset();
    const PeriodSelection selection{period, d.now};
    for (auto _ : state) {
        auto report = d.pool->read([&](db::Connection& db) {
            return ReportQueries::load(db, selection, d.now, d.calendar);
        });
        benchmark::DoNotOptimize(report);
    }
}

void BM_StatSegments(benchmark::State& state, Period period) {
    const Dataset& d = dataset();
    const DateInterval interval = PeriodSelection{period, d.now}.interval(d.calendar);
    std::size_t rows = 0;
    for (auto _ : state) {
        auto segments = d.pool->read(
            [&](db::Connection& db) { return ReportQueries::statSegments(db, interval); });
        rows = segments.size();
        benchmark::DoNotOptimize(segments);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// The parts of a year's load: its segment rows, and its rollup figures.
void BM_StatSegmentTable(benchmark::State& state, Period period) {
    const Dataset& d = dataset();
    const DateInterval interval = PeriodSelection{period, d.now}.interval(d.calendar);
    for (auto _ : state) {
        auto table = d.pool->read(
            [&](db::Connection& db) { return ReportQueries::statSegmentTable(db, interval); });
        benchmark::DoNotOptimize(table);
    }
}

void BM_RollupFigures(benchmark::State& state, Period period) {
    const Dataset& d = dataset();
    const DayRange days = PeriodSelection{period, d.now}.dayRange(d.calendar);
    for (auto _ : state) {
        auto figures = d.pool->read(
            [&](db::Connection& db) { return ReportQueries::rollupFigures(db, days); });
        benchmark::DoNotOptimize(figures);
    }
}

// The in-memory part of a year's load: statistics and both hourly distributions of its rows.
void BM_YearStatistics(benchmark::State& state) {
    const Dataset& d = dataset();
    const DateInterval interval = PeriodSelection{Period::year, d.now}.interval(d.calendar);
    const SegmentTable table = d.pool->read(
        [&](db::Connection& db) { return ReportQueries::statSegmentTable(db, interval); });
    for (auto _ : state) {
        ActivityStats stats(table, d.calendar);
        auto byProject =
            HourlyDistribution::buckets(table, &SegmentTable::Row::project, d.calendar);
        auto byApp = HourlyDistribution::buckets(table, &SegmentTable::Row::app, d.calendar);
        benchmark::DoNotOptimize(stats);
        benchmark::DoNotOptimize(byProject);
        benchmark::DoNotOptimize(byApp);
    }
}
BENCHMARK_CAPTURE(BM_ReportLoad, today, Period::day)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReportLoad, week, Period::week)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReportLoad, month, Period::month)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReportLoad, year, Period::year)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReportLoadOneReader, year, Period::year)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StatSegments, today, Period::day)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StatSegments, year, Period::year)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StatSegmentTable, year, Period::year)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RollupFigures, year, Period::year)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YearStatistics)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelto

int main(int argc, char** argv) {
    return kelto::bench::runWithDataset(argc, argv, "report_bench", kelto::datasetPath);
}
