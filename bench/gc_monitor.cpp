// The memory monitor's costs: one heap reading from the allocator (what a sample and every GUI
// pass of the panel take) on a heap with few or many free chunks, which mallinfo2 walks; and a
// 1280x720 frame with the monitor's panel shown against the same frame with it hidden.
// Side by side: --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true
// --benchmark_report_aggregates_only=true (medians of interleaved rounds).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "KQFramework/Tools/GCMonitorPro.h"
#include "engine/core/Screen.h"
#include "engine/runtime/GC.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRenderer.h"
#include "support/BenchEngine.h"

namespace {

using namespace engine;

// `count` free chunks of a size the allocator keeps in its bins (past its per-thread caches),
// held apart by live neighbours so they cannot merge.
struct FragmentedHeap {
    std::vector<std::unique_ptr<char[]>> live;
    explicit FragmentedHeap(int count) {
        std::vector<std::unique_ptr<char[]>> gone;
        for (int i = 0; i < count; ++i) {
            gone.emplace_back(new char[600 + (i % 8) * 64]);
            live.emplace_back(new char[600]);
        }
        gone.clear();
        // One allocation sorts the freed chunks into their bins.
        live.emplace_back(new char[100000]);
    }
};

void BM_HeapReading(benchmark::State& state) {
    FragmentedHeap heap(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(GC::GetTotalMemory(false));
    state.counters["free_chunks"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_HeapReading)->Arg(0)->Arg(10000)->Arg(100000);

void RenderFrame(benchmark::State& state, bool shown) {
    BenchEngine scope;
    Screen::SetResolution(1280, 720, true);
    auto canvas = SceneObject::Create("Canvas")->AddComponent<ui::Canvas>();
    auto background = SceneObject::Create("Background");
    auto rt = background->AddComponent<ui::RectTransform>();
    rt->SetParent(canvas->transform(), false);
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    rt->SetSizeDelta({0, 0});
    background->AddComponent<ui::Image>()->SetColor({0.2f, 0.3f, 0.5f, 1});
    auto monitor = KQFramework::GCMonitorPro::Instance();
    Engine::StepFrames(20, 0.5f);  // a full graph ring and a few refreshes
    monitor->showOnScreen = shown;
    ui::UiRenderer renderer;
    renderer.Render();
    for (auto _ : state) benchmark::DoNotOptimize(renderer.Render().data());
    state.counters["per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_RenderWithPanel(benchmark::State& state) { RenderFrame(state, true); }
void BM_RenderPanelHidden(benchmark::State& state) { RenderFrame(state, false); }
BENCHMARK(BM_RenderWithPanel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderPanelHidden)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
