#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <vector>

#include "core/calendar.h"
#include "core/uuid_v7.h"
#include "dataset_main.h"
#include "db/records.h"
#include "longest_write.h"
#include "platform/fake/fake_system_info.h"
#include "projects/project_store.h"
#include "projects/rule_applier.h"
#include "storage/rollups.h"

namespace kelto {
namespace {

namespace fs = std::filesystem;

constexpr int kBatchSize = 2000;

// Three years of activity (2022 to 2024) in a database file: about 900 000 segments of 30 apps,
// 820 a day from 08:00 in Europe/Berlin, a third with a web address, a third with a project
// folder, a third with a window title only; 20 projects (5 of them sub-projects) with 40 rules
// on apps, domains, folders and titles. The segments are stored unassigned.
class ThreeYears {
public:
    ThreeYears() {
        folder_ =
            fs::temp_directory_path() / ("kelto-projects-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        auto file = folder_ / "kelto.sqlite";
        database_ =
            std::make_unique<AppDatabase>(db::Pool::open(file, AppDatabase::configuration()), file,
                                          "Bench", platform::FakeSystemInfo("Bench", "Bench1,1"));
        addProjectsAndRules();
        segments_ = addSegments();
    }
    ~ThreeYears() {
        database_.reset();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    AppDatabase& database() { return *database_; }
    int segments() const { return segments_; }

    void clearAttribution() {
        database_->writer().write([](db::Connection& db) {
            db.exec("UPDATE activity_segment SET project_id = NULL, rule_id = NULL");
            Rollups::rebuildAll(db);
        });
        // Otherwise the first page would pay for checkpointing the whole reset.
        database_->truncateWAL();
    }

private:
    void addProjectsAndRules() {
        ProjectStore store(*database_);
        std::vector<Project> projects;
        for (int i = 0; i < 20; ++i) {
            std::optional<std::string> parent;
            if (i >= 15) parent = projects[static_cast<std::size_t>(i - 15)].id;
            projects.push_back(store.createProject("Project " + std::to_string(i), "#0090FF",
                                                   std::nullopt, parent));
        }
        auto addRule = [&](int n, RuleField field, RuleOperator op, std::string value) {
            ProjectRule rule;
            rule.id = "rule-" + std::to_string(n);
            rule.projectID = projects[static_cast<std::size_t>(n % 20)].id;
            rule.priority = store.priorityForNewRule(rule.projectID);
            RuleCondition condition;
            condition.id = rule.id + ".c";
            condition.field = field;
            condition.op = op;
            condition.value = std::move(value);
            store.saveRule(rule, {condition});
        };
        int n = 0;
        for (int i = 0; i < 15; ++i) {
            addRule(n++, RuleField::path, RuleOperator::isUnder,
                    "~/Code/project" + std::to_string(i));
        }
        for (int i = 0; i < 10; ++i) {
            addRule(n++, RuleField::domain, RuleOperator::isUnder,
                    "site" + std::to_string(i) + ".com");
        }
        for (int i = 0; i < 10; ++i) {
            addRule(n++, RuleField::app, RuleOperator::equals, "app." + std::to_string(i));
        }
        for (int i = 0; i < 5; ++i) {
            addRule(n++, RuleField::windowTitle, RuleOperator::contains,
                    "Ticket-" + std::to_string(i));
        }
    }

    int addSegments() {
        Calendar calendar("Europe/Berlin", "de_DE");
        auto days = calendar.starts(CalendarUnit::day,
                                    {calendar.date(2022, 1, 1), calendar.date(2025, 1, 1)});
        std::mt19937_64 random(20220101);
        std::uniform_int_distribution<int> app(0, 29), kind(0, 2), root(0, 39), domain(0, 29),
            title(0, 19), length(5, 100), gap(0, 30), pause(0, 99);
        const std::string& device = database_->localDevice().id;
        int count = 0;
        std::vector<ActivitySegment> day;
        for (Date start : days) {
            day.clear();
            std::int64_t offset = calendar.secondsFromGMT(start);
            Date t = start + 8 * 3600.0;
            for (int i = 0; i < 820; ++i) {
                ActivitySegment s;
                s.id = KeltoID::make(t);
                s.appID = "app." + std::to_string(app(random));
                s.startedAt = t;
                s.endedAt = t + static_cast<double>(length(random));
                s.tzOffset = offset;
                switch (kind(random)) {
                    case 0: {
                        std::string host = "site" + std::to_string(domain(random)) + ".com";
                        s.contextType = ContextType::url;
                        s.contextValue = "https://" + host + "/page/" + std::to_string(i);
                        s.contextDomain = host;
                        break;
                    }
                    case 1: {
                        std::string folder = "~/Code/project" + std::to_string(root(random));
                        s.contextType = ContextType::file;
                        s.contextValue = folder + "/src/file" + std::to_string(i % 50) + ".cpp";
                        s.contextRoot = folder;
                        break;
                    }
                    default:
                        s.contextType = ContextType::title;
                        s.contextValue = "Ticket-" + std::to_string(title(random)) + " – notes";
                        break;
                }
                s.windowTitle = s.contextValue;
                s.deviceID = device;
                s.createdAt = t;
                s.updatedHLC = "bench";
                day.push_back(std::move(s));
                t = day.back().endedAt +
                    static_cast<double>(pause(random) == 0 ? 600 : gap(random));
            }
            insert(day);
            count += static_cast<int>(day.size());
        }
        database_->writer().write([](db::Connection& db) { Rollups::rebuildAll(db); });
        return count;
    }

    // One prepared statement from the record's field list, reused for a day's rows.
    void insert(const std::vector<ActivitySegment>& rows) {
        database_->writer().write([&](db::Connection& db) {
            SQLite::Statement statement(db, db::detail::insertSQL<ActivitySegment>());
            for (const auto& row : rows) {
                statement.reset();
                int index = 0;
                for (const auto& value : coding::encode(row))
                    db::bindValue(statement, ++index, value);
                statement.exec();
            }
        });
    }

    fs::path folder_;
    std::unique_ptr<AppDatabase> database_;
    int segments_ = 0;
};

ThreeYears& data() {
    static ThreeYears instance;
    return instance;
}

// The walk of RuleApplier::reapply over all activity, as the program runs it, with its longest
// write: the longest time it held the writer, from BEGIN to COMMIT.
void walk(benchmark::State& state, ThreeYears& years) {
    LongestWrite writes(years.database());
    const int changed = RuleApplier::reapply(years.database(), std::nullopt, kBatchSize);
    state.counters["segments"] = years.segments();
    state.counters["changed"] = changed;
    state.counters["writes"] = writes.writes();
    state.counters["longest_write_ms"] =
        std::max(state.counters["longest_write_ms"].value, writes.milliseconds());
    state.counters["writes_over_100ms"] =
        state.counters["writes_over_100ms"].value + writes.over100ms();
    state.counters["segments_per_s"] =
        benchmark::Counter(years.segments(), benchmark::Counter::kIsIterationInvariantRate);
}

// Every segment gets a new project: the most writing a re-application can do.
void BM_ReapplyAllChange(benchmark::State& state) {
    auto& years = data();
    for (auto _ : state) {
        state.PauseTiming();
        years.clearAttribution();
        state.ResumeTiming();
        walk(state, years);
    }
}

// One project of twenty archived, then unarchived: its own segments change (the common case of
// a re-application after editing a project).
void BM_ReapplyAfterArchiving(benchmark::State& state) {
    auto& years = data();
    RuleApplier::reapply(years.database(), std::nullopt, kBatchSize);
    bool archived = false;
    for (auto _ : state) {
        state.PauseTiming();
        archived = !archived;
        years.database().writer().write([&](db::Connection& db) {
            db::execute(db, "UPDATE project SET archived = ? WHERE name = 'Project 3'", archived);
        });
        years.database().reloadRules();
        years.database().truncateWAL();
        state.ResumeTiming();
        walk(state, years);
    }
}

// Nothing changes: reading and matching only (moving an empty project, say).
void BM_ReapplyNothingChanges(benchmark::State& state) {
    auto& years = data();
    RuleApplier::reapply(years.database(), std::nullopt, kBatchSize);
    for (auto _ : state) walk(state, years);
}

BENCHMARK(BM_ReapplyAllChange)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ReapplyAfterArchiving)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(BM_ReapplyNothingChanges)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// --- behind a runaway pattern -------------------------------------------------------------

// The CPU time of the calling thread that `work` takes, in milliseconds.
double threadMilliseconds(const std::function<void()>& work) {
    const auto cpu = [] {
        timespec spent{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
        return static_cast<double>(spent.tv_sec) * 1e3 + static_cast<double>(spent.tv_nsec) / 1e6;
    };
    const double before = cpu();
    work();
    return cpu() - before;
}

// A rule of a runaway pattern on window titles first, and a history of 600 distinct long titles
// among 20 000 segments of quick titles, "ticket 0" to "ticket 99"; then a new rule for those
// titles, and the walk. With `flattens` 0, the pattern is "(.|.)+x" and the long titles hold
// an "x": ICU runs away on each. With 1, it is "(.+)+x" and the titles hold none, which ran
// away before the search was flattened and the literal checked.
void BM_ReapplyBehindARunawayPattern(benchmark::State& state) {
    const bool flattens = state.range(0) != 0;
    const fs::path folder =
        fs::temp_directory_path() / ("kelto-projects-bench-runaway-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const auto file = folder / "kelto.sqlite";
    int changed = 0;
    constexpr int kQuick = 20'000;
    constexpr int kRunaways = 600;
    {
        AppDatabase database(db::Pool::open(file, AppDatabase::configuration()), file, "Bench",
                             platform::FakeSystemInfo("Bench", "Bench1,1"));
        ProjectStore store(database);
        auto addRule = [&](const std::string& id, double priority, RuleOperator op,
                           const std::string& value) {
            const Project project = store.createProject(id, "#0090FF", std::nullopt, std::nullopt);
            ProjectRule rule;
            rule.id = id;
            rule.projectID = project.id;
            rule.priority = priority;
            RuleCondition condition;
            condition.id = id + ".c";
            condition.field = RuleField::windowTitle;
            condition.op = op;
            condition.value = value;
            store.saveRule(rule, {condition});
        };
        addRule("runaway", 0, RuleOperator::matchesRegex, flattens ? "(.+)+x" : "(.|.)+x");
        const std::string& device = database.localDevice().id;
        std::vector<ActivitySegment> segments;
        const double start = 1704067200;
        for (int i = 0; i < kQuick + kRunaways; ++i) {
            ActivitySegment s;
            s.startedAt = dateFromSecondsSince1970(start + i * 60.0);
            s.endedAt = dateFromSecondsSince1970(start + i * 60.0 + 30);
            s.id = KeltoID::make(s.startedAt);
            s.appID = "com.vendor.browser";
            s.windowTitle = i % 34 == 0 && i / 34 < kRunaways
                                ? (flattens ? "Quarterly" : "Xmas") +
                                      std::string(" planning notes and budget review ") +
                                      std::to_string(i)
                                : "ticket " + std::to_string(i % 100);
            s.contextType = ContextType::title;
            s.contextValue = *s.windowTitle;
            s.deviceID = device;
            s.createdAt = s.startedAt;
            s.updatedHLC = "bench";
            segments.push_back(std::move(s));
        }
        database.writer().write([&](db::Connection& db) {
            for (const auto& row : segments) db::insert(db, row);
            Rollups::rebuildAll(db);
        });
        addRule("ticket", 1, RuleOperator::contains, "ticket");
        database.truncateWAL();
        for (auto _ : state) changed = RuleApplier::reapply(database, std::nullopt, kBatchSize);
        // What the same re-apply costs once more, in the same run.
        state.counters["again_cpu_ms"] = threadMilliseconds(
            [&] { RuleApplier::reapply(database, std::nullopt, kBatchSize); });
        state.counters["segments"] = kQuick + kRunaways;
        state.counters["changed"] = changed;
        state.counters["quick_with_project"] = database.pool().read([](db::Connection& db) {
            return db::fetchOne<std::int64_t>(
                       db, "SELECT COUNT(*) FROM activity_segment WHERE rule_id = 'ticket'")
                .value_or(0);
        });
        state.counters["segments_per_s"] = benchmark::Counter(
            kQuick + kRunaways, benchmark::Counter::kIsIterationInvariantRate);
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}
BENCHMARK(BM_ReapplyBehindARunawayPattern)
    ->ArgName("flattens")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// --- over a make_dataset file -------------------------------------------------------------

fs::path datasetPath;

// A copy of the dataset, removed with it.
class DatasetCopy {
public:
    DatasetCopy() {
        folder_ =
            fs::temp_directory_path() / ("kelto-projects-bench-copy-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        const auto file = folder_ / "kelto.sqlite";
        fs::copy_file(datasetPath, file);
        database_ =
            std::make_unique<AppDatabase>(db::Pool::open(file, AppDatabase::configuration()), file,
                                          "Bench", platform::FakeSystemInfo("Bench", "Bench1,1"));
    }
    ~DatasetCopy() {
        database_.reset();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    AppDatabase& database() { return *database_; }

private:
    fs::path folder_;
    std::unique_ptr<AppDatabase> database_;
};

// The walk over the dataset's activity since `days` days before its last start (0: all of it),
// with or without a rule of a runaway pattern on window titles ahead of the dataset's own rules:
// with `runaway` 1, "(.+)+x", which ran away on every title longer than some twenty characters
// without an "x" (most of them) before its search was flattened; with 2, "(.|.)+x", which runs
// away on every long title with an "x" short of its end.
void BM_ReapplyDataset(benchmark::State& state) {
    const bool runaway = state.range(0) != 0;
    const bool flattens = state.range(0) == 1;
    const int days = static_cast<int>(state.range(1));
    DatasetCopy copy;
    AppDatabase& database = copy.database();
    std::optional<Date> since;
    const std::int64_t segments = database.pool().read([&](db::Connection& db) {
        if (days > 0) {
            const double last = db::fetchOne<double>(db,
                                                     "SELECT MAX(started_at) FROM "
                                                     "activity_segment WHERE deleted = 0")
                                    .value_or(0);
            since = dateFromSecondsSince1970(last - days * 86400.0);
        }
        return db::fetchOne<std::int64_t>(
                   db,
                   "SELECT COUNT(*) FROM activity_segment WHERE deleted = 0 AND "
                   "started_at >= ?",
                   since ? secondsSince1970(*since) : -1e300)
            .value_or(0);
    });
    std::shared_ptr<const RulePattern> pattern;
    if (runaway) {
        ProjectStore store(database);
        const Project project =
            store.createProject("Runaway", "#0090FF", std::nullopt, std::nullopt);
        ProjectRule rule;
        rule.id = "runaway";
        rule.projectID = project.id;
        rule.priority = -1;
        RuleCondition condition;
        condition.id = "runaway.c";
        condition.field = RuleField::windowTitle;
        condition.op = RuleOperator::matchesRegex;
        condition.value = flattens ? "(.+)+x" : "(.|.)+x";
        store.saveRule(rule, {condition});
        pattern = database.rules().current()->rules().at(0).conditions.at(0).regex;
    }
    database.truncateWAL();
    const std::uint32_t ranOut = pattern ? pattern->timesSetAside() : 0;
    RuleApplier::Outcome outcome;
    for (auto _ : state) {
        LongestWrite writes(database);
        outcome = RuleApplier::reapplyTelling(database, since, kBatchSize);
        state.counters["longest_write_ms"] = writes.milliseconds();
    }
    state.counters["again_cpu_ms"] =
        threadMilliseconds([&] { RuleApplier::reapplyTelling(database, since, kBatchSize); });
    state.counters["segments"] = static_cast<double>(segments);
    state.counters["changed"] = outcome.changed;
    int undecided = 0;
    for (const auto& rule : outcome.undecided) undecided += rule.segments;
    state.counters["undecided"] = undecided;
    if (pattern) state.counters["searches_out_of_time"] = pattern->timesSetAside() - ranOut;
    state.counters["segments_per_s"] = benchmark::Counter(
        static_cast<double>(segments), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace
}  // namespace kelto

// Those over a make_dataset file run only with "--dataset=PATH": without and with each runaway
// rule over all of the file, and with the first over its last three days.
int main(int argc, char** argv) {
    std::vector<char*> rest = kelto::bench::takeDataset(argc, argv, kelto::datasetPath);
    if (!kelto::datasetPath.empty()) {
        benchmark::RegisterBenchmark("BM_ReapplyDataset", kelto::BM_ReapplyDataset)
            ->ArgNames({"runaway", "days"})
            ->Args({0, 0})
            ->Args({1, 0})
            ->Args({1, 3})
            ->Args({2, 0})
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    }
    return kelto::bench::runBenchmarks(std::move(rest));
}
