#pragma once

// The entry of a benchmark over a database written by make_dataset: "--dataset=PATH" and the
// benchmark library's own flags.

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <utility>
#include <vector>

namespace kelto::bench {

// Takes "--dataset=PATH" out of the arguments into `dataset`; returns the others.
inline std::vector<char*> takeDataset(int argc, char** argv, std::filesystem::path& dataset) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--dataset=", 10) == 0) {
            dataset = argv[i] + 10;
        } else {
            rest.push_back(argv[i]);
        }
    }
    return rest;
}

// Runs the registered benchmarks with the benchmark library's flags.
inline int runBenchmarks(std::vector<char*> arguments) {
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

inline int runWithDataset(int argc, char** argv, const char* program,
                          std::filesystem::path& dataset) {
    std::vector<char*> rest = takeDataset(argc, argv, dataset);
    if (dataset.empty() || !std::filesystem::exists(dataset)) {
        std::cerr << "usage: " << program
                  << " --dataset=PATH [benchmark flags]\n"
                     "(make one with: make_dataset --years 3 PATH)\n";
        return 2;
    }
    return runBenchmarks(std::move(rest));
}

}  // namespace kelto::bench
