// Cost of one engine frame with N components that have no per-frame hook and with N that have
// one, and of resuming a routine. The goal: a frame's cost grows only with the components that
// have a per-frame hook.
#include <benchmark/benchmark.h>

#include "support/BenchEngine.h"

#include <filesystem>

#include "engine/core/Coroutine.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace {

struct Idle : engine::GameComponent {};

struct Ticking : engine::GameComponent {
    int ticks = 0;
    void Update() override { benchmark::DoNotOptimize(++ticks); }
};

struct Host : engine::GameComponent {};

engine::Routine Forever(int* resumes) {
    for (;;) {
        co_await engine::NextFrame();
        ++*resumes;
    }
}

using EngineScope = BenchEngine;

template <class C>
void Populate(int count) {
    // 100 components per object, as scenes tend to group them.
    for (int i = 0; i < count; i += 100) {
        auto go = engine::SceneObject::Create("obj");
        for (int j = i; j < count && j < i + 100; ++j) go->AddComponent<C>();
    }
}

void BM_FrameIdleComponents(benchmark::State& state) {
    EngineScope scope;
    Populate<Idle>(static_cast<int>(state.range(0)));
    engine::Engine::Step(0.016f);  // first frame: starts, and drops hook-less components from the lists
    for (auto _ : state) engine::Engine::Step(0.016f);
    state.counters["components"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_FrameIdleComponents)->Arg(0)->Arg(1000)->Arg(10000);

void BM_FrameTickingComponents(benchmark::State& state) {
    EngineScope scope;
    Populate<Ticking>(static_cast<int>(state.range(0)));
    engine::Engine::Step(0.016f);
    for (auto _ : state) engine::Engine::Step(0.016f);
    state.counters["components"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_FrameTickingComponents)->Arg(0)->Arg(1000)->Arg(10000);

void BM_RoutineResume(benchmark::State& state) {
    EngineScope scope;
    auto host = engine::SceneObject::Create("host")->AddComponent<Host>();
    int resumes = 0;
    const int routines = static_cast<int>(state.range(0));
    for (int i = 0; i < routines; ++i) host->StartCoroutine(Forever(&resumes));
    engine::Engine::Step(0.016f);
    for (auto _ : state) engine::Engine::Step(0.016f);
    state.SetItemsProcessed(state.iterations() * routines);
    benchmark::DoNotOptimize(resumes);
}
BENCHMARK(BM_RoutineResume)->Arg(1)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
