// A diagnostics overlay for the game logic: it measures the frame rate, samples the heap twice
// a second of game time, logs every collection it notices with the time since the previous one,
// flags a steady rise of the heap over the last ten samples as a suspected leak, and draws a
// panel in the top-right corner of the screen (figures, a memory safety level, a button that
// forces a full collection, and a graph of the last 60 seconds of heap size).
//
// The game logic creates it with one call, GCMonitorPro::Instance(), which puts it on a scene
// object of its own ("[GCMonitorPro]") that survives scene loads; a second monitor placed in a
// scene destroys its own object. The collector figures are engine::GC's (engine/runtime/GC.h,
// docs/MEMORY.md: heap in use from the allocator, a collection is the allocator's trim). The
// panel is an immediate-mode GUI (engine/gui), so it shows in the window and in every rendered
// frame, and its button takes clicks through the current event system. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/gui/GuiBehaviour.h"
#include "engine/runtime/Stopwatch.h"
#include "engine/ui/Geometry.h"

namespace KQFramework {

class GCMonitorPro : public engine::gui::GuiBehaviour {
public:
    static constexpr int trendSampleCount = 10;
    static constexpr int maxGraphPoints = 120;

    // The monitor, created on its own persistent object when there is none (or it was destroyed).
    static engine::Ref<GCMonitorPro> Instance();

    // Draw the panel; set on the first frame, the game logic may clear it to hide the panel.
    bool showOnScreen = false;

    // A full collection now (also the panel's button), logged with the MB it freed, then a sample.
    void ForceGC();

    struct SafetyLevel {
        std::string label;
        std::string color;
    };
    // Below 400 MB safe, below 800 MB high, otherwise dangerous.
    static SafetyLevel GetMemorySafetyLevel(float memoryMB);
    // "#00FF00" from 50 frames a second, "#FFFF00" from 30, else "#FF0000".
    static const char* FpsColor(float fps);

    // Where the panel goes on a screen `screenWidth` pixels wide (GUI pixels, a 1920 design).
    struct PanelLayout {
        float scale;
        int fontSize;
        engine::ui::Rect area;
        engine::ui::Rect graph;
    };
    static PanelLayout LayoutFor(int screenWidth);

    // The shown frame rate, the leak flag, and the graph's samples (MB) oldest first.
    float currentFps() const noexcept { return fps; }
    bool isLeakSuspected() const noexcept { return leakSuspected; }
    std::array<float, maxGraphPoints> GraphSamples() const;
    // The graph's points in a rectangle: oldest at the left edge, 0 to 1200 MB bottom to top.
    std::array<engine::Vector2, maxGraphPoints> GraphPoints(float x, float y, float w, float h) const;

    void OnGUI() override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void UpdateMemoryStatus();
    bool CheckLeakTrend() const;
    void DrawMemoryGraph(float x, float y, float w, float h) const;
    static void DrawLine(engine::Vector2 p1, engine::Vector2 p2, engine::ui::Color color, float width);

    static engine::Ref<GCMonitorPro> instance;
    float deltaTime = 0;  // smoothed unscaled frame time, seconds
    float fps = 0;
    float fpsTimer = 0;
    float fpsUpdateInterval = 0.5f;
    int lastGCCount = 0;
    float lastGCTime = 0;  // stopwatch seconds of the last noticed collection
    engine::Stopwatch stopwatch;
    double nextUpdateTime = 0;  // game time of the next sample
    float updateInterval = 0.5f;
    int64_t lastMemory = 0;  // bytes at the last sample
    std::array<float, trendSampleCount> memorySamples{};  // MB, the leak-trend ring
    int sampleIndex = 0;
    bool leakSuspected = false;
    std::array<float, maxGraphPoints> memoryHistory{};  // MB, the graph ring
    int historyIndex = 0;  // next slot, which holds the oldest value

    // The panel's figures, read once per frame: a heap reading walks the allocator's free
    // lists, and a frame has a GUI pass per pointer event besides its repaint.
    struct PanelFigures {
        int64_t frame = -1;
        float memoryMB = 0, totalMB = 0;
        int gcCount = 0;
        bool incremental = false;
    };
    PanelFigures panel;
};

}  // namespace KQFramework
