#pragma once

// The entry of a benchmark over a database written by make_dataset: "--dataset=PATH" and the
// benchmark library's own flags.

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <vector>

namespace kelto::bench {

inline int runWithDataset(int argc, char** argv, const char* program,
                          std::filesystem::path& dataset) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--dataset=", 10) == 0) {
            dataset = argv[i] + 10;
        } else {
            rest.push_back(argv[i]);
        }
    }
    if (dataset.empty() || !std::filesystem::exists(dataset)) {
        std::cerr << "usage: " << program
                  << " --dataset=PATH [benchmark flags]\n"
                     "(make one with: make_dataset --years 3 PATH)\n";
        return 2;
    }
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    if (benchmark::ReportUnrecognizedArguments(count, rest.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace kelto::bench
