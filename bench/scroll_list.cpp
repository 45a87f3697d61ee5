// The recycling scroll list while it scrolls: the demo's list (demo/scroll-list) with 1,000 and
// with 100,000 items (the latter also from its middle, 3.6 million units down), dragged and
// flung for 1,000 frames per iteration through the event system
// (a drag of 24 frames, then 36 frames of inertia, over and over), each frame a whole engine
// frame: the event system polling a scripted pointer and sending its events, the list's
// per-frame step and window refresh, the layout pass and the geometry pass. Goals: the cost per frame does not depend on the item count (ratio within
// 1.2), and no allocation in a frame once the pool exists ("allocs_per_frame", counted by a
// counting operator new; the render callback fills the views without allocating).
// Run as it is, it repeats each benchmark 9 times in random interleaved order and prints the
// medians (pass any --benchmark_repetitions to choose otherwise).
#include <benchmark/benchmark.h>

#include <charconv>
#include <string>
#include <vector>

#include "KQFramework/Tools/ScrollView.h"
#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/SceneDescription.h"
#include "engine/ui/Text.h"
#include "support/BenchEngine.h"
#include "support/CountingAllocator.h"
#include "support/InterleavedRuns.h"
#include "support/RepoFolder.h"

namespace {

using namespace engine;
using namespace engine::ui;

constexpr int kFrames = 1000;
constexpr float kDt = 1.0f / 60;

// Every 60 frames a drag up the lower half of the list, 18 pixels a frame for 24 frames,
// released while moving; polled by the event system like a window's mouse.
class DragScript final : public PointerInputSource {
public:
    int frame = 0;
    bool pressed = false;

    void Poll(std::vector<PointerInputEvent>& out) override {
        const int t = frame % 60;
        const Vector2 at{640, 180.0f + 18.0f * static_cast<float>(std::min(t, 24))};
        if (t == 0) {
            out.push_back({PointerInputEvent::Kind::Press, kMouseLeft, at, {}});
            pressed = true;
        } else if (t <= 24) {
            out.push_back({PointerInputEvent::Kind::Move, kMouseLeft, at, {}});
            if (t == 24) {
                out.push_back({PointerInputEvent::Kind::Release, kMouseLeft, at, {}});
                pressed = false;
            }
        }
    }
};

struct List {
    Ref<ScrollView> view;
    Ref<EventSystem> events;
    std::shared_ptr<DragScript> script = std::make_shared<DragScript>();
    long renders = 0;

    explicit List(unsigned int items) {
        Screen::SetResolution(1280, 720, true);
        const auto roots = SceneDescription::LoadFile((RepoFolder() / "demo" / "scroll-list" / "scroll_list.json").string());
        if (roots.empty()) return;
        view = SceneObject::Find("List")->GetComponent<ScrollView>();
        events = SceneObject::Find("EventSystem")->GetComponent<EventSystem>();
        view->SetNumItems(items);
        view->SetOnItemRender([this](int index, const Ref<RectTransform>& item) {
            ++renders;
            // A short label fits the string's own buffer: filling a view allocates nothing.
            char digits[16] = {'#'};
            const auto end = std::to_chars(digits + 1, digits + sizeof digits, index).ptr;
            if (auto label = item->transform()->Find("Label"))
                if (auto text = label->GetComponent<Text>()) text->SetText(std::string(digits, end));
            item->sceneObject()->GetComponent<Image>()->SetColor(index % 2 ? Color{0.2f, 0.25f, 0.35f} : Color{0.25f, 0.3f, 0.4f});
        });
        Engine::StepFrames(3, kDt);  // the pool is made at the end of the second frame
        events->AddInputSource(script);
    }

    void Frame(int f) {
        script->frame = f;
        Engine::Step(kDt);
    }

    // At rest at a content position (0: the top).
    void Reset(float position) {
        if (script->pressed) events->ProcessEvent({PointerInputEvent::Kind::Release, kMouseLeft, {640, 180}, {}});
        script->pressed = false;
        view->StopMovement();
        view->content()->SetAnchoredPosition({0, position});
        Frame(30);  // a frame without input
    }
};

// Arguments: the item count, and where the script starts (0: at the top, 1: in the middle).
void BM_ScrollFrames(benchmark::State& state) {
    BenchEngine scope;
    const auto items = static_cast<unsigned int>(state.range(0));
    List list(items);
    if (!list.view) return state.SkipWithError("the demo's list did not load");
    // The list's cell is 72 units (64 and a spacing of 8).
    const float start = state.range(1) ? static_cast<float>(items / 2) * 72 : 0;
    // One run of the script before measuring, so that every scratch list has grown already.
    list.Reset(start);
    for (int f = 0; f < kFrames; ++f) list.Frame(f);
    long allocations = 0, renders = 0;
    float furthest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        list.Reset(start);
        const long rendersBefore = list.renders;
        const long before = gAllocations.load();
        state.ResumeTiming();
        for (int f = 0; f < kFrames; ++f) list.Frame(f);
        state.PauseTiming();
        allocations += gAllocations.load() - before;
        renders += list.renders - rendersBefore;
        furthest = std::max(furthest, list.view->content()->anchoredPosition().y - start);
        state.ResumeTiming();
    }
    const double frames = static_cast<double>(state.iterations()) * kFrames;
    state.counters["items"] = static_cast<double>(state.range(0));
    state.counters["per_frame"] = benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    state.counters["renders_per_frame"] = static_cast<double>(renders) / frames;
    state.counters["distance"] = furthest;
}
BENCHMARK(BM_ScrollFrames)->Args({1000, 0})->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunInterleaved(argc, argv, 9); }
