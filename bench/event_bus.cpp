// Queued send plus fixed-step dispatch of 1,000,000 messages from 1, 4 and 16 sending threads,
// side by side with a baseline of the same traffic through a plain mutex-guarded vector (append
// under the lock, swap, walk, clear). Goal: the bus within 2x of the baseline, and no
// allocation per message in the steady state beyond the argument array. The counters report
// allocations per message, counted by the global operator new of this program.
#include <benchmark/benchmark.h>

#include "support/BenchEngine.h"
#include "support/CountingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Core/Notify/NotifyMgr.h"
#include "Core/Singleton/Global.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"


namespace {

constexpr int kMessages = 1'000'000;

using EngineScope = BenchEngine;

// Times `round` (kMessages messages each) and reports the allocations per message it made.
template <class Round>
void MeasureRounds(benchmark::State& state, Round& round) {
    const long before = gAllocations.load();
    for (auto _ : state) round();
    state.counters["allocs/msg"] =
        static_cast<double>(gAllocations.load() - before) / (static_cast<double>(state.iterations()) * kMessages);
    state.SetItemsProcessed(state.iterations() * kMessages);
}

engine::Args MakeArgs(bool withArg, int value) { return withArg ? engine::Args{value} : engine::Args{}; }

// Runs `send(thread, count)` on `threads` threads, kMessages in all, and waits for them.
template <class Send>
void SendFrom(int threads, const Send& send) {
    std::vector<std::thread> senders;
    senders.reserve(threads);
    for (int t = 0; t < threads; ++t) senders.emplace_back([&send, t, threads] { send(t, kMessages / threads); });
    for (auto& s : senders) s.join();
}

void BM_NotifyMgr(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    const bool withArg = state.range(1) != 0;
    EngineScope scope;
    auto bus = NotifyMgr::GetInstance();
    long delivered = 0;
    auto owner = std::make_shared<int>(0);
    bus->OnMsg(GameEvent::ONMsg, [&delivered](const engine::Args& args) { delivered += 1 + static_cast<long>(args.size()); }, owner);
    const float step = engine::Time::fixedDeltaTime();  // one fixed step per frame

    auto round = [&] {
        SendFrom(threads, [&bus, withArg](int t, int count) {
            for (int i = 0; i < count; ++i) bus->SendMsg(GameEvent::ONMsg, MakeArgs(withArg, t + i));
        });
        engine::Engine::Step(step);
    };
    round();  // grows the queue and batch lists once; later rounds reuse them
    MeasureRounds(state, round);
    benchmark::DoNotOptimize(delivered);
}

// The same traffic through a plain vector under a mutex, swapped and walked by the main thread.
void BM_MutexVectorBaseline(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    const bool withArg = state.range(1) != 0;
    struct Msg {
        GameEvent id;
        engine::Args args;
    };
    std::mutex lock;
    std::vector<Msg> queue, batch;
    long delivered = 0;
    const std::function<void(const engine::Args&)> listener = [&delivered](const engine::Args& args) {
        delivered += 1 + static_cast<long>(args.size());
    };

    auto round = [&] {
        SendFrom(threads, [&](int t, int count) {
            for (int i = 0; i < count; ++i) {
                engine::Args args = MakeArgs(withArg, t + i);
                std::lock_guard g(lock);
                queue.push_back(Msg{GameEvent::ONMsg, std::move(args)});
            }
        });
        {
            std::lock_guard g(lock);
            batch.swap(queue);
        }
        for (const Msg& m : batch)
            if (m.id == GameEvent::ONMsg) listener(m.args);
        batch.clear();
    };
    round();
    round();  // both lists have grown
    MeasureRounds(state, round);
    benchmark::DoNotOptimize(delivered);
}

void Threads(benchmark::internal::Benchmark* b) {
    for (int withArg : {1, 0})
        for (int threads : {1, 4, 16}) b->Args({threads, withArg});
    b->ArgNames({"threads", "arg"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

}  // namespace

BENCHMARK(BM_NotifyMgr)->Apply(Threads);
BENCHMARK(BM_MutexVectorBaseline)->Apply(Threads);

BENCHMARK_MAIN();
