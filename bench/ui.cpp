// The UI's hot paths: hit testing and pointer-event dispatch on hierarchies of 1,000 and 10,000
// elements (goal: below 0.1 ms per pointer event at 10,000), the per-frame geometry pass that
// feeds them, and rendering a 1280x720 frame of a loading screen (goal: below 8 ms).
// Run as it is, it repeats every benchmark 7 times in random interleaved order and prints the
// medians (pass any --benchmark_repetitions to choose otherwise).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/SceneDescription.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRenderer.h"
#include "support/BenchEngine.h"
#include "support/InterleavedRuns.h"
#include "support/RepoFolder.h"

namespace {

using namespace engine;
using namespace engine::ui;

Ref<RectTransform> Element(const Ref<SceneObject>& parent, Rect r) {
    auto go = SceneObject::Create("e");
    auto rt = go->AddComponent<RectTransform>();
    rt->SetParent(parent->transform(), false);
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    rt->SetPivot({0, 0});
    rt->SetSizeDelta(r.size());
    rt->SetAnchoredPosition(r.position());
    return rt;
}

// A canvas with a background and `count` elements: 10 panels, each a grid of button cells, as a
// long list or an inventory screen has. Returns screen points at the centres of some cells.
struct Hierarchy {
    Ref<EventSystem> events;
    std::vector<Vector2> cellCentres;
    int clicks = 0;

    explicit Hierarchy(int count) {
        Screen::SetResolution(1280, 720, true);
        auto canvas = SceneObject::Create("Canvas")->AddComponent<Canvas>();
        auto background = Element(canvas->sceneObject(), {0, 0, 1280, 720});
        background->sceneObject()->AddComponent<Image>();
        const int perPanel = count / 10 - 1;
        const int columns = 10, rows = (perPanel + columns - 1) / columns;
        for (int p = 0; p < 10; ++p) {
            const Rect panelRect{static_cast<float>(p % 5) * 256, static_cast<float>(p / 5) * 360, 250, 350};
            auto panel = Element(background->sceneObject(), panelRect);
            panel->sceneObject()->AddComponent<Image>();
            const float cw = 250.0f / columns, ch = 350.0f / static_cast<float>(rows);
            for (int i = 0; i < perPanel; ++i) {
                const Rect cell{static_cast<float>(i % columns) * cw, static_cast<float>(i / columns) * ch, cw - 1, ch - 1};
                auto rt = Element(panel->sceneObject(), cell);
                rt->sceneObject()->AddComponent<Image>();
                auto button = rt->sceneObject()->AddComponent<Button>();
                button->onClick().AddListener([this] { ++clicks; });
                if (i % 7 == 0) cellCentres.push_back(panelRect.position() + cell.center());
            }
        }
        events = SceneObject::Create("Events")->AddComponent<EventSystem>();
        Canvas::ForceUpdateCanvases();
        std::shuffle(cellCentres.begin(), cellCentres.end(), std::mt19937(7));
    }
};

void Elements(benchmark::State& state, int count) { state.counters["elements"] = count; }

void BM_HitTest(benchmark::State& state) {
    BenchEngine scope;
    Hierarchy h(static_cast<int>(state.range(0)));
    size_t i = 0;
    RaycastResult hit;
    for (auto _ : state) {
        benchmark::DoNotOptimize(h.events->Raycast(h.cellCentres[i++ % h.cellCentres.size()], hit));
    }
    Elements(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_HitTest)->Arg(1000)->Arg(10000);

// A point that only the background takes: every element above it is tested first.
void BM_HitTestWorstCase(benchmark::State& state) {
    BenchEngine scope;
    Hierarchy h(static_cast<int>(state.range(0)));
    RaycastResult hit;
    for (auto _ : state) benchmark::DoNotOptimize(h.events->Raycast({1279, 719}, hit));
    Elements(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_HitTestWorstCase)->Arg(1000)->Arg(10000);

// One click: a press and a release, each hit-tested and dispatched (down, up, click, listener).
void BM_PointerEventDispatch(benchmark::State& state) {
    BenchEngine scope;
    Hierarchy h(static_cast<int>(state.range(0)));
    size_t i = 0;
    for (auto _ : state) {
        const Vector2 p = h.cellCentres[i++ % h.cellCentres.size()];
        h.events->ProcessEvent({PointerInputEvent::Kind::Press, kMouseLeft, p, {}});
        h.events->ProcessEvent({PointerInputEvent::Kind::Release, kMouseLeft, p, {}});
    }
    if (h.clicks != static_cast<int>(state.iterations())) state.SkipWithError("a click was lost");
    // Seconds per pointer event (two per iteration).
    state.counters["per_event"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 2, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Elements(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_PointerEventDispatch)->Arg(1000)->Arg(10000);

// The geometry pass (once per frame, and after UI changes): layout, screen rectangles, draw order.
void BM_GeometryPass(benchmark::State& state) {
    BenchEngine scope;
    Hierarchy h(static_cast<int>(state.range(0)));
    for (auto _ : state) Canvas::ForceUpdateCanvases();
    Elements(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_GeometryPass)->Arg(1000)->Arg(10000);

// A 1280x720 frame of the loading screen (tests/engine/ui/data), with the caption and the bar
// changing every frame as during a download (a new text layout each frame), or standing still.
void RenderLoadingScreen(benchmark::State& state, bool changing) {
    BenchEngine scope;
    Screen::SetResolution(1280, 720, true);
    const auto roots =
        SceneDescription::LoadFile((RepoFolder() / "tests" / "engine" / "ui" / "data" / "loading_screen.json").string());
    if (roots.empty()) return state.SkipWithError("the loading screen description did not load");
    auto caption = SceneObject::Find("Caption")->GetComponent<Text>();
    auto bar = SceneObject::Find("Bar")->GetComponent<Image>();
    UiRenderer renderer;
    renderer.Render();
    int i = 0;
    char text[64];
    for (auto _ : state) {
        if (changing) {
            ++i;
            std::snprintf(text, sizeof text, "正在更新资源:%.1fMB/40MB", (i % 400) * 0.1);
            caption->SetText(text);
            bar->SetFillAmount(static_cast<float>(i % 400) / 400.0f);
        }
        benchmark::DoNotOptimize(renderer.Render().data());
    }
    state.counters["per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_RenderLoadingScreen(benchmark::State& state) { RenderLoadingScreen(state, true); }
void BM_RenderLoadingScreenStill(benchmark::State& state) { RenderLoadingScreen(state, false); }
BENCHMARK(BM_RenderLoadingScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderLoadingScreenStill)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunInterleaved(argc, argv, 7); }
