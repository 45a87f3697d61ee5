// One frame step of the main loop with 1,000, 10,000 and 100,000 running timers (a few percent
// of them firing in each frame), against the same frame with no timer. Goal: the cost grows
// linearly with the timers (compare ns/timer across the sizes) and a frame allocates nothing
// (allocs/frame, counted by the global operator new of this program).
#include <benchmark/benchmark.h>

#include "support/BenchEngine.h"
#include "support/CountingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "Core/Component/ObjectMgr.h"
#include "Core/Notify/NotifyMgr.h"
#include "Core/Singleton/Global.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"


namespace {

constexpr float kFrame = 1.0f / 60;

using EngineScope = BenchEngine;

void BM_FrameWithTimers(benchmark::State& state) {
    const int timers = static_cast<int>(state.range(0));
    EngineScope scope;
    engine::Ref<ObjectMgr> mgr;
    {
        engine::ScopedConsoleCapture quiet;
        mgr = engine::SceneObject::Create("Main")->AddComponent<ObjectMgr>();
    }
    long fired = 0;
    std::vector<std::shared_ptr<TimerEvent>> owned;
    owned.reserve(timers);
    for (int i = 0; i < timers; ++i) {
        // Intervals from 0.1 s to 1.09 s: on 60 Hz frames about 3% fire per frame.
        auto t = std::make_shared<TimerEvent>(0.1f + 0.01f * static_cast<float>(i % 100), [&fired] { ++fired; });
        t->mCurTime = 0.001f * static_cast<float>(i % 1000);
        mgr->AddEvent(t);
        owned.push_back(std::move(t));
    }
    engine::Engine::Step(kFrame);  // applies the additions
    engine::Engine::Step(kFrame);

    const long before = gAllocations.load();
    for (auto _ : state) engine::Engine::Step(kFrame);
    state.counters["allocs/frame"] =
        static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations());
    if (timers > 0)
        state.counters["ns/timer"] = benchmark::Counter(static_cast<double>(state.iterations()) * timers,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["fired/frame"] = static_cast<double>(fired) / static_cast<double>(state.iterations() + 2);
    state.SetItemsProcessed(state.iterations() * timers);
}

}  // namespace

BENCHMARK(BM_FrameWithTimers)->Arg(0)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
