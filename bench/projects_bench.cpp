#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>

#include "core/calendar.h"
#include "core/uuid_v7.h"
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

}  // namespace
}  // namespace kelto
