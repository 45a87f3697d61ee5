// What the stack trace that engine exceptions record where they are made costs: making one,
// and throwing and catching it through a few frames, side by side with an exception of the same
// shape that records nothing (a std::exception holding the message). The trace is taken at a
// stack depth of about 10 frames (the benchmark's own) plus the extra frames of the Depth
// argument, since the walk costs per frame.
//
// Run interleaved, medians of the rounds:
//   build/release/bench/bench_exceptions --benchmark_repetitions=9
//       --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <exception>
#include <string>

#include "engine/core/Exceptions.h"

namespace {

// The baseline: a message and nothing else.
class PlainError : public std::exception {
public:
    explicit PlainError(std::string message) : mMessage(std::move(message)) {}
    const char* what() const noexcept override { return mMessage.c_str(); }

private:
    std::string mMessage;
};

const std::string kMessage = "Input string was not in a correct format.";

template <class E>
[[gnu::noinline]] void ThrowAt(int depth) {
    if (depth > 0) {
        ThrowAt<E>(depth - 1);
        benchmark::ClobberMemory();  // keeps the recursion a real call chain
        return;
    }
    throw E(kMessage);
}

template <class E>
void BM_Make(benchmark::State& state) {
    for (auto _ : state) {
        E e(kMessage);
        benchmark::DoNotOptimize(e);
    }
}

template <class E>
void BM_ThrowCatch(benchmark::State& state) {
    const int depth = static_cast<int>(state.range(0));
    for (auto _ : state) {
        try {
            ThrowAt<E>(depth);
        } catch (const std::exception& e) {
            benchmark::DoNotOptimize(e.what());
        }
    }
}

void BM_StackTraceText(benchmark::State& state) {
    const engine::FormatException e(kMessage);
    for (auto _ : state) benchmark::DoNotOptimize(e.StackTrace());
}

}  // namespace

BENCHMARK(BM_Make<PlainError>);
BENCHMARK(BM_Make<engine::FormatException>);
BENCHMARK(BM_ThrowCatch<PlainError>)->Arg(0)->Arg(16);
BENCHMARK(BM_ThrowCatch<engine::FormatException>)->Arg(0)->Arg(16);
BENCHMARK(BM_StackTraceText);

BENCHMARK_MAIN();
