// The background fill of the search index of an older file, timed write by write:
//
//     search_fill_bench --dataset=PATH [--steps=fill-only] [--phases]
//
// The file is copied to the temporary folder first (the copy is not timed) and left alone.
// By default the program's own filler runs (its pauses between writes included in the total);
// "--steps=fill-only" times the earlier way, fill writes alone with FTS5's automatic merges.
// "--phases" splits each write of the filler into its body (FTS5 writing what it added
// included), its commit (the log's pages and their flush) and the log's automatic checkpoint
// when the commit ran one, and prints every write over 50 ms so.

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "storage/activity_search_index.h"
#include "storage/app_database.h"
#include "storage/schema.h"

namespace {

namespace fs = std::filesystem;
using namespace kelto;
using Milliseconds = std::chrono::duration<double, std::milli>;
using Step = ActivitySearchIndex::Filler::Step;

struct Times {
    std::vector<double> ms;
    void add(double value) { ms.push_back(value); }
    void print(const char* name) {
        if (ms.empty()) return;
        std::sort(ms.begin(), ms.end());
        double total = 0;
        for (double m : ms) total += m;
        std::cout << name << ": " << ms.size() << " writes, " << total / 1000 << " s, mean "
                  << total / static_cast<double>(ms.size()) << " ms, p95 "
                  << ms[ms.size() * 95 / 100] << " ms, longest " << ms.back() << " ms, "
                  << ms.end() - std::upper_bound(ms.begin(), ms.end(), 50.0)
                  << " over 50 ms\n";
    }
};

// The writer's commit and log hooks; the log hook runs the automatic checkpoint as SQLite's
// own does (a passive one once the log holds the configured number of pages), timed.
struct Phases {
    using Clock = std::chrono::steady_clock;
    std::int64_t autocheckpoint = 1000;
    Clock::time_point committing, committed;
    double checkpointMs = 0;
    std::map<Step, Times> body, commit, checkpoint;
    std::vector<std::string> longWrites;

    void install(db::Pool& pool) {
        pool.writeWithoutTransaction([this](db::Connection& db) {
            autocheckpoint = db::fetchOne<std::int64_t>(db, "PRAGMA wal_autocheckpoint").value_or(1000);
            sqlite3_commit_hook(db.getHandle(), &Phases::onCommit, this);
            sqlite3_wal_hook(db.getHandle(), &Phases::onLog, this);
        });
    }
    static int onCommit(void* self) {
        static_cast<Phases*>(self)->committing = Clock::now();
        return 0;
    }
    static int onLog(void* self, sqlite3* db, const char* name, int pages) {
        auto& p = *static_cast<Phases*>(self);
        p.committed = Clock::now();
        if (p.autocheckpoint > 0 && pages >= p.autocheckpoint) {
            sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            p.checkpointMs = Milliseconds(Clock::now() - p.committed).count();
        }
        return SQLITE_OK;
    }
    // After each write, which ended now and took `time`.
    void add(Step step, Clock::duration time) {
        const auto end = Clock::now();
        const auto begin = end - time;
        if (committing < begin || committed < committing) return;  // nothing committed
        const double b = Milliseconds(committing - begin).count();
        const double c = Milliseconds(committed - committing).count();
        body[step].add(b);
        commit[step].add(c);
        if (checkpointMs > 0) checkpoint[step].add(checkpointMs);
        const double total = Milliseconds(time).count();
        if (total > 50) {
            longWrites.push_back((step == Step::fill ? "fill " : "merge ") + std::to_string(total) +
                            " ms: body " + std::to_string(b) + ", commit " + std::to_string(c) +
                            ", checkpoint " + std::to_string(checkpointMs));
        }
        checkpointMs = 0;
    }
    void print() {
        for (Step step : {Step::fill, Step::merge}) {
            const std::string name = step == Step::fill ? "fill" : "merge";
            body[step].print((name + " body").c_str());
            commit[step].print((name + " commit").c_str());
            checkpoint[step].print((name + " checkpoint").c_str());
        }
        for (const auto& line : longWrites) std::cout << "over 50 ms: " << line << "\n";
    }
};

}  // namespace

int main(int argc, char** argv) {
    fs::path dataset;
    bool fillOnly = false;
    bool phases = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--dataset=", 10) == 0) dataset = argv[i] + 10;
        if (std::strcmp(argv[i], "--steps=fill-only") == 0) fillOnly = true;
        if (std::strcmp(argv[i], "--phases") == 0) phases = true;
    }
    if (dataset.empty() || !fs::exists(dataset)) {
        std::cerr << "usage: search_fill_bench --dataset=PATH [--steps=fill-only] [--phases]\n";
        return 2;
    }
    const fs::path copy = fs::temp_directory_path() / "kelto-search-fill-bench.sqlite";
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(copy.string() + suffix);
    fs::copy_file(dataset, copy);

    auto pool = db::Pool::open(copy, AppDatabase::configuration());
    const auto migrating = std::chrono::steady_clock::now();
    Schema::migrator().migrate(*pool);
    std::cout << "migrated in "
              << Milliseconds(std::chrono::steady_clock::now() - migrating).count() << " ms\n";
    Phases split;
    if (phases) split.install(*pool);
    std::map<Step, Times> times;
    const auto start = std::chrono::steady_clock::now();
    if (fillOnly) {
        for (bool done = false; !done;) {
            const auto begin = std::chrono::steady_clock::now();
            done = pool->write([](db::Connection& db) {
                return ActivitySearchIndex::fill(db, std::chrono::milliseconds(15));
            });
            times[Step::fill].add(Milliseconds(std::chrono::steady_clock::now() - begin).count());
        }
    } else {
        ActivitySearchIndex::Filler filler(
            *pool, {.stop = {},
                    .onWrite =
                        [&](Step step, std::chrono::steady_clock::duration time) {
                            times[step].add(Milliseconds(time).count());
                            if (phases && step != Step::checkpoint) split.add(step, time);
                        },
                    .budget = ActivitySearchIndex::kFillBudget,
                    .checkpointPages = BackgroundWrites::kCheckpointPages});
        if (!filler.waitUntilDone()) std::cerr << "the filler stopped before the end\n";
    }
    const double seconds =
        Milliseconds(std::chrono::steady_clock::now() - start).count() / 1000;
    Times all;
    for (auto& [step, t] : times) {
        if (step == Step::checkpoint) continue;  // holds no writer
        for (double m : t.ms) all.add(m);
    }
    times[Step::fill].print("fill");
    times[Step::merge].print("merge");
    times[Step::automerge].print("automerge");
    times[Step::checkpoint].print("checkpoint beside the writer");
    all.print("all");
    if (phases) split.print();
    std::cout << "elapsed " << seconds << " s\n";
    pool.reset();
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(copy.string() + suffix);
}
