/*
 * Benchmarks the tracking side of the program with Google Benchmark under a Qt core application.
 * One benchmark times recorder transactions against a file database filled with three years of
 * segments. Another runs full sampling passes of the tracking engine, driven by fake platform
 * sources and a clock the loop advances. A third times a pass's gate and ignore decisions on their
 * own. The fixture class writes projects, then segments in batched transactions, then rollups, so
 * the recorder benchmark starts from ready data. main creates the QCoreApplication whose event
 * loop the sampling pass pumps to get its context fetch back from the thread pool.
 */
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>

#include <unistd.h>

#include "core/hlc_timestamp.h"
#include "core/ignore_rule.h"
#include "core/project.h"
#include "core/project_rule.h"
#include "core/rule_condition.h"
#include "core/schedule.h"
#include "core/schedule_window.h"
#include "core/tracked_app.h"
#include "core/uuid_v7.h"
#include "platform/fake/fake_accessibility.h"
#include "platform/fake/fake_system_event_source.h"
#include "platform/fake/fake_system_info.h"
#include "platform/fake/fake_workspace.h"
#include "storage/change_log_entry.h"
#include "storage/local_settings.h"
#include "storage/rollups.h"
#include "tracking/tracking_engine.h"

namespace kelto {
namespace {

using Clock = std::chrono::steady_clock;

// Built on first use and shared; the benchmarks' dates and the segments' offsets are taken in this
// calendar.
const Calendar& berlin() {
    static const Calendar calendar("Europe/Berlin");
    return calendar;
}

// Shared naming of apps; the project conditions name app.0 to app.19, so app.20 to app.29 match no
// rule.
std::string appID(int n) {
    return "app." + std::to_string(n);
}

// Binds a record's values to a prepared insert and runs it.
template <class R>
void insertRow(SQLite::Statement& insert, const R& record) {
    // Values are bound by position, counting from 1 as SQLite does, so the prepared insert's
    // columns must follow the encoding order.
    auto values = coding::encode(record);
    for (std::size_t i = 0; i < values.size(); ++i) {
        db::bindValue(insert, static_cast<int>(i) + 1, values[i]);
    }
    insert.exec();
    // Resetting lets the one prepared statement run again for the next row.
    insert.reset();
}

// Three years of activity in a database file: 900 000 segments of 30 apps in Berlin, about 820
// a day from 07:00, 20 projects each with an app rule (a third of the apps match none), one
// change-log row per record as after compaction, and the rollups built.
class ThreeYears {
public:
    // With about 1096 days in the range, perDay = 900 000 / 1096 + 1 = 822.
    static constexpr int kSegments = 900'000;

    ThreeYears() {
        // Named by process id so simultaneous runs use different files; the remove_all below
        // clears anything left at that path.
        folder_ = std::filesystem::temp_directory_path() /
                  ("kelto-tracking-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        auto file = folder_ / "kelto.sqlite";
        database_ =
            std::make_unique<AppDatabase>(db::Pool::open(file, AppDatabase::configuration()), file,
                                          "Bench", platform::FakeSystemInfo());
        days_ = berlin().starts(CalendarUnit::day,
                                {berlin().date(2022, 1, 1), berlin().date(2025, 1, 1)});
        // Projects and rules go in before the segments that name them; rollups are rebuilt once,
        // after every segment is in.
        writeProjects();
        writeSegments();
        database_->writer().write([](db::Connection& db) { Rollups::rebuildAll(db); });
        database_->reloadRules();
    }
    ~ThreeYears() {
        // The database is released before its folder is deleted, so its file is closed first.
        database_.reset();
        std::filesystem::remove_all(folder_);
    }

    AppDatabase& database() { return *database_; }
    // 17:00 on the last day, after its recorded activity.
    Date evening() const { return days_.back() + 17 * 3600.0; }

private:
    // All 20 projects, rules and conditions go in one write; rule priority equals the project
    // number.
    void writeProjects() {
        database_->write([](SyncWriter& w) {
            for (int p = 0; p < 20; ++p) {
                Project project;
                project.id = "project." + std::to_string(p);
                project.name = "Project " + std::to_string(p);
                project.colorHex = "#336699";
                w.save(project);
                ProjectRule rule;
                rule.id = "rule." + std::to_string(p);
                rule.projectID = project.id;
                rule.priority = p;
                w.save(rule);
                RuleCondition condition;
                condition.id = "condition." + std::to_string(p);
                condition.ruleID = rule.id;
                condition.value = appID(p);
                w.save(condition);
            }
        });
    }

    void writeSegments() {
        const std::string device = database_->localDevice().id;
        const int perDay = kSegments / static_cast<int>(days_.size()) + 1;
        // A fixed seed makes every run write the same rows and ids.
        std::mt19937_64 random(20220101);
        // Segments last 5 to 60 s with gaps of 0 to 20 s, and kind 0 (one draw in three) gives a
        // URL context.
        std::uniform_int_distribution<int> app(0, 29), length(5, 60), gap(0, 20), kind(0, 2);
        std::uniform_int_distribution<int> byte(0, 255);
        int written = 0;
        auto day = days_.begin();
        // Each outer pass is one write transaction of up to 60 days: 60 × 822 segments plus one
        // log row each, about 98 000 inserts.
        while (day != days_.end()) {
            database_->writer().write([&](db::Connection& db) {
                SQLite::Statement segments(db, db::detail::insertSQL<ActivitySegment>());
                SQLite::Statement log(db, db::detail::insertSQL<ChangeLogEntry>());
                // About 50 000 rows a transaction.
                for (int d = 0; d < 60 && day != days_.end(); ++d, ++day) {
                    // Days start at 07:00; at a mean of 32.5 s per segment plus 10 s gap, 822
                    // segments take about 9.7 h, ending near 16:40, before the 17:00 evening.
                    Date t = *day + 7 * 3600.0;
                    // Stops at kSegments, so the last days may get fewer rows.
                    for (int i = 0; i < perDay && written < kSegments; ++i, ++written) {
                        ActivitySegment s;
                        auto millis = static_cast<std::uint64_t>(secondsSince1970(t) * 1000);
                        // The id's random bytes come from the same seeded generator; as a UUIDv7
                        // it carries the start in milliseconds.
                        s.id = UUIDv7::text(UUIDv7::generate(millis, [&] { return byte(random); }));
                        const int a = app(random);
                        s.appID = appID(a);
                        s.startedAt = t;
                        s.endedAt = t + static_cast<double>(length(random));
                        s.tzOffset = berlin().secondsFromGMT(t);
                        if (kind(random) == 0) {
                            s.contextType = ContextType::url;
                            s.contextValue = "https://docs.example/page/" + std::to_string(i);
                            s.contextDomain = "docs.example";
                        } else {
                            s.contextType = ContextType::title;
                            // Titles repeat among 40 values, URLs differ per segment.
                            s.contextValue = "Document " + std::to_string(i % 40);
                        }
                        s.windowTitle = s.contextValue;
                        // Only apps 0 to 19 are stored with their matching project and rule.
                        if (a < 20) {
                            s.projectID = "project." + std::to_string(a);
                            s.ruleID = "rule." + std::to_string(a);
                        }
                        s.deviceID = device;
                        s.createdAt = s.startedAt;
                        s.updatedHLC = HLCTimestamp{static_cast<std::int64_t>(millis), 0, device}
                                           .description();
                        insertRow(segments, s);
                        // One upsert log row per segment, carrying its id and HLC.
                        insertRow(log, ChangeLogEntry{std::nullopt, "activity_segment", s.id,
                                                      s.updatedHLC,
                                                      ChangeLogEntry::Operation::upsert, false});
                        // The next segment starts after a random gap.
                        t = s.endedAt + static_cast<double>(gap(random));
                    }
                }
            });
        }
    }

    std::filesystem::path folder_;
    std::unique_ptr<AppDatabase> database_;
    std::vector<Date> days_;
};

// Takes the sample at index floor(p × (n − 1)) of a sorted copy: for 1000 samples, p 0.95 picks
// index 949 and p 1.0 the maximum. An empty set gives 0.
double percentile(std::vector<double> samples, double p) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    auto index = static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1));
    return samples[index];
}

// One save as the engine makes it: the open segment grows by a flush interval; every tenth
// save it closes and the next one is saved with it.
void BM_RecorderTransaction(benchmark::State& state) {
    // Filling the database is outside the measured time, since only the record call below is
    // timed.
    ThreeYears data;
    ActivityRecorder recorder(data.database());
    ActivityRecorder::AppNames names;
    for (int a = 0; a < 30; ++a) names[appID(a)] = "App " + std::to_string(a);

    std::mt19937_64 random(7);
    std::uniform_int_distribution<int> app(0, 29);
    // Starting at 17:00 on the last day keeps new segments after all seeded activity.
    Date t = data.evening();
    auto open = [&](Date start) {
        ActivitySegment s;
        s.id = KeltoID::make(start);
        s.appID = appID(app(random));
        s.startedAt = start;
        s.endedAt = start + 3.0;
        s.tzOffset = berlin().secondsFromGMT(start);
        s.contextType = ContextType::title;
        s.contextValue = "Report";
        s.windowTitle = s.contextValue;
        s.createdAt = start;
        return s;
    };
    ActivitySegment current = open(t);
    std::vector<double> samples;
    int saves = 0;
    // Each save extends the open segment by 30 s.
    for (auto _ : state) {
        t = t + 30.0;
        current.endedAt = t;
        std::vector<ActivitySegment> batch{current};
        // On every tenth save the closed segment and a freshly opened one go in the same batch, so
        // 1000 iterations close 100 segments.
        if (++saves % 10 == 0) {
            current = open(t);
            batch.push_back(current);
        }
        // Only record is timed, and UseManualTime makes this the reported iteration time.
        auto begin = Clock::now();
        recorder.record(batch, names, t);
        double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1e3);
    }
    state.counters["p50_ms"] = percentile(samples, 0.50);
    state.counters["p95_ms"] = percentile(samples, 0.95);
    // p 1.0 gives the slowest save.
    state.counters["max_ms"] = percentile(samples, 1.0);
}

// The gates of the pass benchmark: work hours of two windows a day, and 50 ignore rules of
// every kind, none of which matches the frontmost app.
void writeGates(AppDatabase& database) {
    database.write([](SyncWriter& w) {
        LocalSettings::set(true, "workHours.enabled", w.db);
        Schedule work;
        work.id = "work";
        work.kind = ScheduleKind::workHours;
        w.save(work);
        Schedule evenings;
        evenings.id = "evenings";
        evenings.kind = ScheduleKind::ignore;
        w.save(evenings);
        int n = 0;
        for (int day = 1; day <= 7; ++day) {
            // Windows 00:00–12:00 and 12:00–23:00 on all seven weekdays, so work hours include
            // 09:00 on any day.
            for (auto [start, end] : {std::pair{0, 12 * 60}, std::pair{12 * 60, 23 * 60}}) {
                ScheduleWindow window;
                window.id = "window." + std::to_string(n++);
                window.scheduleID = "work";
                window.weekday = day;
                window.startMinute = start;
                window.endMinute = end;
                w.save(window);
            }
        }
        ScheduleWindow evening;
        evening.id = "evening";
        evening.scheduleID = "evenings";
        // The ignore schedule covers 23:00–24:00 on weekday 3 only.
        evening.weekday = 3;
        evening.startMinute = 23 * 60;
        evening.endMinute = 24 * 60;
        w.save(evening);
        for (int i = 0; i < 50; ++i) {
            IgnoreRule rule;
            rule.id = "ignore." + std::to_string(i);
            // Kinds cycle with i % 3 through three enum values.
            rule.kind = static_cast<IgnoreKind>(i % 3);
            // No value is org.editor, so none of the 50 rules ignores the frontmost app.
            rule.value = rule.kind == IgnoreKind::app ? "com.ignored.app" + std::to_string(i)
                         : rule.kind == IgnoreKind::domain
                             ? "ignored" + std::to_string(i) + ".example"
                             : "~/Private/" + std::to_string(i);
            // Every fifth rule, 10 of 50, applies only during the evenings schedule.
            if (i % 5 == 0) rule.scheduleID = "evenings";
            w.save(rule);
        }
    });
    // Gates are reloaded after the write so the engine and decisions read the rules just saved.
    database.reloadGates();
}

// One sampling pass from the request to its end, with the context fetch on its thread and back
// but no provider to ask; the clock moves 2 s a pass and the builder saves every 30 s.
void BM_SamplingPass(benchmark::State& state) {
    auto database = AppDatabase::inMemory("Bench", platform::FakeSystemInfo());
    writeGates(*database);
    platform::FakeWorkspace workspace;
    platform::FakeSystemEventSource system;
    // The frontmost app that every pass samples.
    workspace.setFrontmost(platform::RunningApplication{7, "org.editor", "Editor"});
    QThreadPool pool;
    // 09:00 falls inside the work-hours windows, so the gates let passes track.
    Date clock = berlin().date(2024, 3, 5, 9, 0);  // a Tuesday
    TrackingEngine::Configuration configuration;
    configuration.segments.calendar = berlin();
    // now reads clock by reference, so advancing clock in the loop moves the engine's time; idle
    // time stays at 1 s.
    TrackingEngine engine(
        *database, configuration,
        ContextProviderRegistry{{}, std::make_shared<platform::FakeAccessibility>()},
        TrackingEngine::Platform{.workspace = workspace,
                                 .systemEvents = system,
                                 .idleSeconds = [] { return 1.0; },
                                 .ownAppID = "kelto",
                                 .now = [&] { return clock; },
                                 .fetchPool = &pool});
    for (auto _ : state) {
        // At 2 s a pass, 15 passes make one 30 s save interval: 5000 iterations cover 10 000 s,
        // about 333 saves.
        clock = clock + 2.0;
        engine.refresh();
        QCoreApplication::processEvents();  // the pass up to its fetch
        // The rest of it, once the fetch's result has come back.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // If the gates had stopped tracking, the timings would not be of tracked passes.
    if (engine.status() != TrackingStatus::of(TrackingStatus::Kind::tracking)) {
        state.SkipWithError("the passes did not track");
    }
    // The engine's revision is reported as the number of saves.
    state.counters["saves"] = static_cast<double>(engine.revision());
}

// The gate decision and the ignore test of the frontmost app alone, as a pass makes them.
void BM_PassDecisions(benchmark::State& state) {
    auto database = AppDatabase::inMemory("Bench", platform::FakeSystemInfo());
    writeGates(*database);
    Date now = berlin().date(2024, 3, 5, 9, 0);
    for (auto _ : state) {
        // A fresh snapshot and calendar each iteration, as a pass takes them.
        auto gates = database->gates().current();
        Calendar calendar = Calendar::current();
        // No further gate inputs are given; DoNotOptimize keeps both results from being discarded.
        benchmark::DoNotOptimize(gates->decision(now, std::nullopt, std::nullopt, calendar));
        benchmark::DoNotOptimize(
            gates->ignores.match(IgnoreSubject{.appID = "org.editor"}, now, calendar));
    }
}

// The fixed iteration count keeps the simulated time, and so the number of saves, the same from
// run to run.
BENCHMARK(BM_SamplingPass)->Unit(benchmark::kMicrosecond)->Iterations(5000);
BENCHMARK(BM_PassDecisions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecorderTransaction)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1000);

}  // namespace
}  // namespace kelto

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Any argument Google Benchmark does not know ends the run with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
