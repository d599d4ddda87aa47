// Queries, search and maintenance over a database written by make_dataset:
//
//     storage_bench --dataset=PATH [benchmark flags]
//
// The latest day is the day of the newest segment in Europe/Berlin. Deleting and retention run
// on fresh copies of the file.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/activity_segment.h"
#include "core/day_key.h"
#include "db/records.h"
#include "db/row.h"
#include "dataset_main.h"
#include "longest_write.h"
#include "platform/fake/fake_system_info.h"
#include "storage/activity_queries.h"
#include "storage/activity_search.h"
#include "storage/activity_search_index.h"
#include "storage/app_database.h"
#include "storage/background_writes.h"
#include "storage/data_maintenance.h"
#include "storage/parted_read.h"
#include "storage/rollups.h"
#include "storage/schema.h"

namespace kelto {
namespace {

namespace fs = std::filesystem;

fs::path datasetPath;

// An older file gains the search index here, in the steps the program takes in the background,
// so that the searches below read it; the steps and the index's size go to the error output.
void fillSearchIndex(const fs::path& file) {
    auto pool = db::Pool::open(file, AppDatabase::configuration());
    Schema::migrator().migrate(*pool);
    double total = 0, longest = 0;
    int steps = 0;
    for (bool done = false; !done; ++steps) {
        const auto start = std::chrono::steady_clock::now();
        done = pool->write([](db::Connection& db) {
            return ActivitySearchIndex::fill(db, ActivitySearchIndex::kFillBudget);
        });
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        total += ms;
        longest = std::max(longest, ms);
    }
    if (steps > 1) {
        std::cerr << "search index filled in " << steps << " writes, " << total / 1000
                  << " s, the longest " << longest << " ms\n";
    }
    pool->read([&](db::Connection& db) {
        auto bytes = [&](const char* condition) {
            return db::fetchOne<double>(db, std::string("SELECT SUM(pgsize) FROM dbstat WHERE ") +
                                                condition)
                .value_or(0);
        };
        std::cerr << "search index " << bytes("name LIKE 'segment_search%'") / 1e6
                  << " MB of " << bytes("1") / 1e6 << " MB\n";
    });
}

std::unique_ptr<AppDatabase> open(const fs::path& file) {
    fillSearchIndex(file);
    return std::make_unique<AppDatabase>(db::Pool::open(file, AppDatabase::configuration()), file,
                                         "Bench Mac", platform::FakeSystemInfo("Bench Mac"));
}

struct Dataset {
    Calendar calendar{"Europe/Berlin", "de_DE"};
    std::unique_ptr<AppDatabase> database = open(datasetPath);
    DateInterval latestDay;
    DateInterval firstYear;
    std::string latestKey;

    Dataset() {
        auto [first, last] = database->pool().read([](db::Connection& db) {
            auto st =
                db::prepare(db, "SELECT MIN(started_at), MAX(started_at) FROM activity_segment");
            st.executeStep();
            return std::pair(st.getColumn(0).getDouble(), st.getColumn(1).getDouble());
        });
        const Date start = calendar.startOfDay(dateFromSecondsSince1970(last));
        latestDay = {start, calendar.adding(CalendarUnit::day, 1, start)};
        latestKey = DayKey::string(start, calendar);
        const Date firstDay = calendar.startOfDay(dateFromSecondsSince1970(first));
        firstYear = {firstDay, calendar.adding(CalendarUnit::year, 1, firstDay)};
    }

    // The days from `count` - 1 days before the latest day to the latest day.
    DayRange lastDays(int count) const {
        return {DayKey::string(calendar.adding(CalendarUnit::day, 1 - count, latestDay.start),
                               calendar),
                latestKey};
    }

    template <class F>
    auto read(F&& f) const {
        return database->pool().read(std::forward<F>(f));
    }
};

const Dataset& dataset() {
    static const Dataset data;
    return data;
}

void BM_AppUsageToday(benchmark::State& state) {
    const auto& d = dataset();
    for (auto _ : state) {
        benchmark::DoNotOptimize(d.read([&](db::Connection& db) {
            return ActivityQueries::appUsage(db, d.latestDay, std::nullopt);
        }));
    }
}

void BM_AppUsageDays(benchmark::State& state) {
    const auto& d = dataset();
    const DayRange days = d.lastDays(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            d.read([&](db::Connection& db) { return ActivityQueries::appUsage(db, days); }));
    }
}

void BM_AppUsageWeekInterval(benchmark::State& state) {
    const auto& d = dataset();
    const DateInterval week{d.calendar.adding(CalendarUnit::day, -6, d.latestDay.start),
                            d.latestDay.end};
    for (auto _ : state) {
        benchmark::DoNotOptimize(d.read(
            [&](db::Connection& db) { return ActivityQueries::appUsage(db, week, std::nullopt); }));
    }
}

void BM_TimelineLatestDay(benchmark::State& state) {
    const auto& d = dataset();
    std::size_t rows = 0;
    for (auto _ : state) {
        auto segments = d.read([&](db::Connection& db) {
            return ActivityQueries::timelineSegments(db, d.latestDay, std::nullopt);
        });
        rows = segments.size();
        benchmark::DoNotOptimize(segments);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// The busiest app's segments of the year up to the latest day as the Apps detail reads them:
// streamed without keeping them (the floor of every sum over them), and grouped by context.
// 0: the rows streamed and dropped; 1: grouped into the breakdown; 2: the same in parts on the
// pool's free readers, their builders merged, as the Apps detail reads it.
void BM_BusiestAppYear(benchmark::State& state) {
    const auto& d = dataset();
    const DateInterval year{d.calendar.adding(CalendarUnit::day, -364, d.latestDay.start),
                            d.latestDay.end};
    const std::string app = d.read([&](db::Connection& db) {
        return ActivityQueries::appUsage(db, d.lastDays(365)).front().appID;
    });
    const auto fields = ActivityQueries::SegmentFields::timesAndContext;
    const Date now = currentDate();
    std::size_t rows = 0;
    for (auto _ : state) {
        rows = d.read([&](db::Connection& db) -> std::size_t {
            if (state.range(0) == 0) {
                std::size_t count = 0;
                ActivityQueries::visitSegments(db, year, app, fields,
                                               [&](const SegmentView&) { ++count; });
                return count;
            }
            using Builder = std::unique_ptr<ContextBreakdown::Builder>;
            PartedRead<Builder> read(state.range(0) == 2 ? &d.database->pool() : nullptr, year, now,
                                     [&](db::Connection& c, const SegmentOverlap::Starts& starts) {
                                         auto part = std::make_unique<ContextBreakdown::Builder>();
                                         ActivityQueries::visitSegments(
                                             c, year, app, fields,
                                             [&](const SegmentView& s) { part->add(s); }, starts);
                                         return part;
                                     });
            auto parts = read.finish(db);
            std::vector<ContextBreakdown::Builder*> builders;
            for (auto& part : parts) builders.push_back(part.get());
            return ContextBreakdown::Builder::takeMerged(builders).groups().size();
        });
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_DailyTotalsYear(benchmark::State& state) {
    const auto& d = dataset();
    const DayRange year = d.lastDays(365);
    for (auto _ : state) {
        benchmark::DoNotOptimize(d.read([&](db::Connection& db) {
            return ActivityQueries::dailyTotals(db, std::nullopt, year);
        }));
    }
}

// `scan`: the statement over every live segment that the search falls back to.
void BM_Search(benchmark::State& state, const char* text, bool scan) {
    const auto& d = dataset();
    std::size_t rows = 0;
    for (auto _ : state) {
        auto results = d.read([&](db::Connection& db) {
            return scan ? ActivitySearch::scan(db, text, 300) : ActivitySearch::search(db, text, 300);
        });
        rows = results.size();
        benchmark::DoNotOptimize(results);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// A copy of the dataset whose oldest 150 000 segments' titles end in " legacy \u65e7\u7248": texts
// common long ago and in no segment since. Made once (not timed).
const AppDatabase& oldTextCopy() {
    static const std::unique_ptr<AppDatabase> copy = [] {
        const auto& d = dataset();
        d.database->truncateWAL();
        const fs::path file = fs::temp_directory_path() / "kelto-bench-old-text.sqlite";
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
        fs::copy_file(datasetPath, file, fs::copy_options::overwrite_existing);
        auto database = open(file);
        database->writer().write([](db::Connection& db) {
            db.exec(
                "UPDATE activity_segment SET window_title = window_title || ' legacy \u65e7\u7248' "
                "WHERE rowid IN (SELECT rowid FROM activity_segment ORDER BY started_at "
                "LIMIT 150000)");
            // Common long ago and rare lately: the same segments, and one in a thousand since.
            db.exec(
                "UPDATE activity_segment SET window_title = window_title || ' vintage' "
                "WHERE rowid IN (SELECT rowid FROM activity_segment ORDER BY started_at "
                "LIMIT 150000) OR rowid % 1000 = 0");
        });
        // Read from the file itself, as the dataset is.
        database->truncateWAL();
        return database;
    }();
    return *copy;
}

void BM_SearchOldText(benchmark::State& state, const char* text) {
    const auto& database = oldTextCopy();
    std::size_t rows = 0;
    for (auto _ : state) {
        auto results = database.pool().read(
            [&](db::Connection& db) { return ActivitySearch::search(db, text, 300); });
        rows = results.size();
        benchmark::DoNotOptimize(results);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// Each call on a connection opened for it, as the Search screen's first search after a start
// meets it: the schema read and no page in the connection's cache (the system's cache is warm).
// Opening is not timed. The counters are each call's own CPU time: the median, the longest and
// how many took over 100 ms.
void searchOnFreshConnections(benchmark::State& state, const fs::path& file, const char* text) {
    std::vector<double> cpuMs;
    std::size_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<db::Connection>(file, SQLite::OPEN_READONLY | SQLite::OPEN_NOMUTEX);
        AppDatabase::configuration().prepare(*db);
        timespec before{}, after{};
        state.ResumeTiming();
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
        auto results = ActivitySearch::search(*db, text, 300);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
        state.PauseTiming();
        cpuMs.push_back(static_cast<double>(after.tv_sec - before.tv_sec) * 1e3 +
                        static_cast<double>(after.tv_nsec - before.tv_nsec) / 1e6);
        rows = results.size();
        benchmark::DoNotOptimize(results);
        db.reset();
        state.ResumeTiming();
    }
    std::sort(cpuMs.begin(), cpuMs.end());
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["median_cpu_ms"] = cpuMs.empty() ? 0 : cpuMs[cpuMs.size() / 2];
    state.counters["longest_cpu_ms"] = cpuMs.empty() ? 0 : cpuMs.back();
    state.counters["over_100ms"] = static_cast<double>(
        std::count_if(cpuMs.begin(), cpuMs.end(), [](double ms) { return ms > 100; }));
}

void BM_SearchFirstCall(benchmark::State& state, const char* text) {
    dataset().database->truncateWAL();
    searchOnFreshConnections(state, datasetPath, text);
}

void BM_SearchOldTextFirstCall(benchmark::State& state, const char* text) {
    oldTextCopy();
    searchOnFreshConnections(state, fs::temp_directory_path() / "kelto-bench-old-text.sqlite", text);
}

void BM_RollupsRebuildTwoDays(benchmark::State& state) {
    const auto& d = dataset();
    const DayRange days = d.lastDays(2);
    for (auto _ : state) {
        d.database->writer().write([&](db::Connection& db) {
            Rollups::rebuild({days.first, days.last}, db);
        });
    }
}

// A save every 10 ms beside a long job, as the recorder's come, on its own thread; none when
// not `on`. stop() ends them and gives the longest any of them waited for the writer.
class Saver {
public:
    Saver(AppDatabase& database, bool on) : running_(on) {
        if (on) thread_ = std::thread([this, &database] { save(database); });
    }
    ~Saver() { stop(); }
    Saver(const Saver&) = delete;
    Saver& operator=(const Saver&) = delete;

    double stop() {
        running_ = false;
        if (thread_.joinable()) thread_.join();
        return waitedMs_;
    }

private:
    void save(AppDatabase& database) {
        while (running_) {
            const auto asked = std::chrono::steady_clock::now();
            database.writer().write([&](db::Connection& db) {
                waitedMs_ = std::max(waitedMs_, std::chrono::duration<double, std::milli>(
                                                    std::chrono::steady_clock::now() - asked)
                                                    .count());
                db.exec("INSERT OR REPLACE INTO setting (key, value) VALUES ('bench.saver', '1')");
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    std::atomic<bool> running_;
    double waitedMs_ = 0;
    std::thread thread_;
};

// The once-per-database raise of totals an older version cut at the clock, step by step over
// every day, in the maintenance pass's writes; on a file whose totals are right it changes
// nothing. With the argument 1 a Saver writes beside it. The counters: the longest step's real
// and CPU time (this thread's), the steps, and the saver's longest wait for the writer.
void BM_RaiseShortTotals(benchmark::State& state) {
    const auto& d = dataset();
    const auto cpu = [] {
        timespec now{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
    };
    const auto since = [](std::chrono::steady_clock::time_point start) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    };
    double longest = 0, longestCPU = 0, longestWait = 0;
    int steps = 0;
    for (auto _ : state) {
        d.database->writer().write([](db::Connection& db) {
            db.exec("DELETE FROM setting WHERE key = 'rollups.shortTotalsFrom'");
        });
        Saver saver(*d.database, state.range(0) == 1);
        BackgroundWrites writes(d.database->writer());
        for (bool done = false; !done; ++steps) {
            // From the moment the step holds the writer.
            std::chrono::steady_clock::time_point start;
            double startCPU = 0;
            done = writes.write([&](db::Connection& db) {
                start = std::chrono::steady_clock::now();
                startCPU = cpu();
                return Rollups::raiseShortTotalsStep(db);
            });
            longestCPU = std::max(longestCPU, cpu() - startCPU);
            longest = std::max(longest, since(start));
            writes.checkpointWhenDue();
        }
        longestWait = std::max(longestWait, saver.stop());
    }
    state.counters["longest_step_ms"] = longest;
    state.counters["longest_step_cpu_ms"] = longestCPU;
    state.counters["steps"] = steps / static_cast<double>(state.iterations());
    state.counters["saver_longest_wait_ms"] = longestWait;
}

void syncFile(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Runs `operation` on a fresh copy of the dataset; only the operation is timed. The counter
// "longest_write_ms" is its longest write transaction; with `saving`, "saver_longest_wait_ms" is
// the longest wait of a Saver's writes beside it.
template <class F>
void onCopies(benchmark::State& state, F&& operation, bool saving = false) {
    const auto& d = dataset();
    d.database->truncateWAL();
    const fs::path copy = fs::temp_directory_path() / "kelto-bench-copy.sqlite";
    std::int64_t removed = 0;
    double longest = 0;
    double longestMerge = 0;
    int over100ms = 0;
    double longestWait = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(copy.string() + suffix);
        fs::copy_file(datasetPath, copy);
        // On the disk before the clock runs: else the operation's first writes wait for the
        // copy's pages to be written out.
        syncFile(copy);
        auto database = open(copy);
        {
            LongestWrite writes(*database);
            Saver saver(*database, saving);
            state.ResumeTiming();
            removed = operation(*database, d);
            state.PauseTiming();
            longestWait = std::max(longestWait, saver.stop());
            longest = std::max(longest, writes.milliseconds());
            longestMerge = std::max(longestMerge, writes.mergeMilliseconds());
            over100ms += writes.over100ms();
            for (const auto& w : writes.longWrites()) {
                std::cerr << "write of " << w.ms << " ms, longest statement " << w.statementMs
                          << " ms: " << w.statement << '\n';
            }
        }
        database.reset();
        state.ResumeTiming();
    }
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(copy.string() + suffix);
    state.counters["removed"] = static_cast<double>(removed);
    state.counters["longest_write_ms"] = longest;
    state.counters["longest_merge_ms"] = longestMerge;
    state.counters["writes_over_100ms"] = over100ms;
    if (saving) state.counters["saver_longest_wait_ms"] = longestWait;
}

// With the argument 1 beside a Saver.
void BM_DeleteActivityMonth(benchmark::State& state) {
    onCopies(
        state,
        [](AppDatabase& database, const Dataset& d) {
            const DateInterval month{d.calendar.adding(CalendarUnit::month, -1, d.latestDay.end),
                                     d.latestDay.end};
            return DataMaintenance(database).deleteActivity(month);
        },
        state.range(0) == 1);
}

// "Delete a Date Range…" over every day of the set, and "Delete All Activity…", as the
// Privacy pane asks for them.
void BM_EraseAllDays(benchmark::State& state) {
    onCopies(state, [](AppDatabase& database, const Dataset& d) {
        const Date start = d.firstYear.start;
        const auto day = [&](Date date) { return DayKey::string(date, d.calendar); };
        return DataMaintenance(database)
            .erase({.interval = DateInterval{start, d.latestDay.end},
                    .days = DayRange{day(start), day(d.latestDay.start)},
                    .before = d.latestDay.end})
            .count;
    });
}

void BM_EraseEverything(benchmark::State& state) {
    onCopies(
        state,
        [](AppDatabase& database, const Dataset& d) {
            return DataMaintenance(database)
                .erase({.interval = std::nullopt, .days = std::nullopt, .before = d.latestDay.end})
                .count;
        },
        state.range(0) == 1);
}

// The retention period that reaches back to the end of the first year, so that year goes (all
// but the latest day of a one-year set).
int daysAfterFirstYear(const Dataset& d) {
    int days = 1;
    while (d.calendar.adding(CalendarUnit::day, -(days + 1), d.latestDay.start) >=
           d.firstYear.end) {
        ++days;
    }
    return days;
}

void BM_ApplyRetentionYear(benchmark::State& state) {
    onCopies(state, [](AppDatabase& database, const Dataset& d) {
        return DataMaintenance(database).applyRetention(daysAfterFirstYear(d),
                                                        d.latestDay.start + 12 * 3600.0,
                                                        d.calendar);
    });
}

// What the erasures do, in one write: what their steps are measured against.
std::int64_t removeInOneWrite(AppDatabase& database, const std::string& scope,
                              const db::Arguments& arguments) {
    return database.writer().write([&](db::Connection& db) {
        db::execute(db,
                    "DELETE FROM change_log WHERE table_name = 'activity_segment' AND record_id "
                    "IN (SELECT id FROM activity_segment WHERE " +
                        scope + ")",
                    arguments);
        return ActivitySearchIndex::deleteSegments(db, scope, arguments);
    });
}

void BM_ApplyRetentionYearInOneWrite(benchmark::State& state) {
    onCopies(state, [](AppDatabase& database, const Dataset& d) {
        const Date cutoff = d.calendar.adding(CalendarUnit::day, -daysAfterFirstYear(d),
                                              d.calendar.startOfDay(d.latestDay.start));
        return removeInOneWrite(database, "started_at < ?",
                                {db::argument(secondsSince1970(cutoff))});
    });
}

void BM_EraseEverythingInOneWrite(benchmark::State& state) {
    onCopies(state, [](AppDatabase& database, const Dataset&) {
        return removeInOneWrite(database, "1", {});
    });
}

// A day of recording after the latest day, 1 000 segments each in a write of its own as the
// recorder saves them, on a copy of the file with the reports' covering index (argument 1) or
// without it (0): what the index costs every insert.
// Saves 1 000 segments after the latest day, each in a write of its own as the recorder saves
// them, with the titles and context values of the latest day's segments. `interval:0` drops
// idx_segment_interval first, `search:0` the search index's triggers.
void BM_RecordDay(benchmark::State& state) {
    const auto& d = dataset();
    d.database->truncateWAL();
    const fs::path copy = fs::temp_directory_path() / "kelto-bench-record.sqlite";
    const auto [appID, texts] = d.read([&](db::Connection& db) {
        using Texts = std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>>;
        Texts texts;
        auto st = db::prepare(db,
                              "SELECT context_value, window_title FROM activity_segment "
                              "WHERE started_at >= ? ORDER BY started_at LIMIT 1000",
                              secondsSince1970(d.latestDay.start));
        while (st.executeStep()) {
            const db::Row row(st);
            texts.emplace_back(row.optionalText("context_value"), row.optionalText("window_title"));
        }
        return std::pair(*db::fetchOne<std::string>(db, "SELECT id FROM app LIMIT 1"), texts);
    });
    for (auto _ : state) {
        state.PauseTiming();
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(copy.string() + suffix);
        fs::copy_file(datasetPath, copy);
        // On the disk before the clock runs: else the operation's first writes wait for the
        // copy's pages to be written out.
        syncFile(copy);
        auto database = open(copy);
        database->writer().write([&](db::Connection& db) {
            if (state.range(0) == 0) db.exec("DROP INDEX idx_segment_interval");
            if (state.range(1) == 0) {
                for (const char* trigger :
                     {"segment_search_insert", "segment_search_update", "segment_search_delete",
                      "segment_search_tail_insert", "segment_search_tail_update",
                      "segment_search_tail_delete"}) {
                    db.exec(std::string("DROP TRIGGER ") + trigger);
                }
            }
        });
        state.ResumeTiming();
        Date start = d.latestDay.end + 8 * 3600.0;
        for (int i = 0; i < 1000; ++i) {
            ActivitySegment s;
            s.id = "bench-" + std::to_string(i);
            s.appID = appID;
            s.startedAt = start;
            s.endedAt = start + 30.0;
            s.deviceID = database->localDevice().id;
            s.updatedHLC = "0";
            const auto& [value, title] = texts[static_cast<std::size_t>(i) % texts.size()];
            if (value) s.contextType = ContextType::url;
            s.contextValue = value;
            s.windowTitle = title;
            database->writer().write([&](db::Connection& db) { db::insert(db, s); });
            start = s.endedAt;
        }
        state.PauseTiming();
        database.reset();
        state.ResumeTiming();
    }
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(copy.string() + suffix);
}

BENCHMARK(BM_AppUsageToday)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppUsageDays)->Arg(7)->Arg(365)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppUsageWeekInterval)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimelineLatestDay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BusiestAppYear)->ArgName("grouped")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DailyTotalsYear)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, selective, "quarterly forecast", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, rare_phrase, "contract research", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, word, "github", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, two_letters, "gi", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, one_letter, "e", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, two_letters_none, "zq", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, two_cjk_none, "\u65e5\u672c", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, one_rare_none, "\u20ac", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, tilde, "~", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchOldText, word, "legacy")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchOldText, two_cjk, "\u65e7\u7248")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchOldText, rare_lately, "vintage")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchFirstCall, rare_phrase, "contract research")
    ->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchFirstCall, selective, "quarterly forecast")
    ->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchFirstCall, word, "github")->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchOldTextFirstCall, word, "legacy")
    ->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchOldTextFirstCall, two_cjk, "\u65e7\u7248")
    ->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchOldTextFirstCall, rare_lately, "vintage")
    ->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, selective_scan, "quarterly forecast", true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, word_scan, "github", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, rare_phrase_scan, "contract research", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, one_letter_scan, "e", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, two_letters_none_scan, "zq", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, two_cjk_none_scan, "\u65e5\u672c", true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RollupsRebuildTwoDays)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RaiseShortTotals)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordDay)
    ->ArgNames({"interval", "search"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteActivityMonth)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyRetentionYear)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyRetentionYearInOneWrite)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EraseAllDays)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EraseEverything)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EraseEverythingInOneWrite)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelto

int main(int argc, char** argv) {
    return kelto::bench::runWithDataset(argc, argv, "storage_bench", kelto::datasetPath);
}
