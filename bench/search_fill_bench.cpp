// The background fill of the search index of an older file, timed write by write:
//
//     search_fill_bench --dataset=PATH [--steps=fill-only]
//
// The file is copied to the temporary folder first (the copy is not timed) and left alone.
// By default the program's own filler runs (its pauses between writes included in the total);
// "--steps=fill-only" times the earlier way, fill writes alone with FTS5's automatic merges.

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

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

}  // namespace

int main(int argc, char** argv) {
    fs::path dataset;
    bool fillOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--dataset=", 10) == 0) dataset = argv[i] + 10;
        if (std::strcmp(argv[i], "--steps=fill-only") == 0) fillOnly = true;
    }
    if (dataset.empty() || !fs::exists(dataset)) {
        std::cerr << "usage: search_fill_bench --dataset=PATH [--steps=fill-only]\n";
        return 2;
    }
    const fs::path copy = fs::temp_directory_path() / "kelto-search-fill-bench.sqlite";
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(copy.string() + suffix);
    fs::copy_file(dataset, copy);

    auto pool = db::Pool::open(copy, AppDatabase::configuration());
    Schema::migrator().migrate(*pool);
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
            *pool, {.onWrite = [&](Step step, std::chrono::steady_clock::duration time) {
                times[step].add(Milliseconds(time).count());
            }});
        if (!filler.waitUntilDone()) std::cerr << "the filler stopped before the end\n";
    }
    const double seconds =
        Milliseconds(std::chrono::steady_clock::now() - start).count() / 1000;
    Times all;
    for (auto& [step, t] : times) {
        for (double m : t.ms) all.add(m);
    }
    times[Step::fill].print("fill");
    times[Step::merge].print("merge");
    times[Step::automerge].print("automerge");
    all.print("all");
    std::cout << "elapsed " << seconds << " s\n";
    pool.reset();
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(copy.string() + suffix);
}
