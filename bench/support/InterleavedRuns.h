// main() of benchmarks whose figures are compared side by side on a shared machine: unless the
// command line chooses otherwise, every benchmark runs `repetitions` times in random
// interleaved order and only the aggregates (median among them) are printed.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

inline int RunInterleaved(int argc, char** argv, int repetitions) {
    std::vector<char*> args(argv, argv + argc);
    bool repetitionsGiven = false;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0) repetitionsGiven = true;
    std::string reps = "--benchmark_repetitions=" + std::to_string(repetitions),
                interleave = "--benchmark_enable_random_interleaving=true",
                aggregates = "--benchmark_report_aggregates_only=true";
    if (!repetitionsGiven) {
        args.push_back(reps.data());
        args.push_back(interleave.data());
        args.push_back(aggregates.data());
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
