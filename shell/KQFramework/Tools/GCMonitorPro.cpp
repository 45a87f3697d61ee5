/*
 * Update drives the measuring: it smooths the frame time on unscaled time and calls
 * UpdateMemoryStatus on game time. Each sample goes into two rings, a short one for the leak check
 * and a long one for the graph. OnGUI only displays this state, together with figures it caches
 * per frame in panel, and its button leads back through ForceGC to an extra sample. Awake must run
 * first, since it starts the stopwatch and sets the collection count that later samples compare
 * with.
 */
#include "KQFramework/Tools/GCMonitorPro.h"

#include <cmath>

#include "Core/Util/Log.h"
#include "engine/core/NumberText.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUILayout.h"
#include "engine/runtime/GC.h"

namespace KQFramework {

using engine::GC;
using engine::Vector2;
using engine::gui::GUI;
using engine::gui::GUILayout;
using engine::ui::Color;
using engine::ui::Rect;

namespace {

constexpr float kBytesToMB = 1.0f / 1048576.0f;  // 2^-20
constexpr float kDesignWidth = 1920;
constexpr float kGraphTopMB = 1200;

float ToMB(int64_t bytes) { return static_cast<float>(bytes) * kBytesToMB; }

// Unsigned angle between two vectors in degrees; 0 when either is (almost) zero.
float AngleDegrees(Vector2 from, Vector2 to) {
    const float d = std::sqrt((from.x * from.x + from.y * from.y) * (to.x * to.x + to.y * to.y));
    if (d < 1e-15f) return 0;
    // Rounding can push the cosine slightly past 1 or -1, where acos would give NaN.
    const float c = std::fmax(-1.0f, std::fmin(1.0f, (from.x * to.x + from.y * to.y) / d));
    return std::acos(c) * 57.29578f;
}

}  // namespace

engine::Ref<GCMonitorPro> GCMonitorPro::instance;

engine::Ref<GCMonitorPro> GCMonitorPro::Instance() {
    if (!instance) {
        auto go = engine::SceneObject::Create("[GCMonitorPro]");
        instance = go->AddComponent<GCMonitorPro>();
        engine::KeepAcrossSceneLoads(go);
    }
    return instance;
}

void GCMonitorPro::Awake() {
    auto self = engine::RefTo(this);
    // A monitor that is not the registered one leaves before touching the stopwatch or instance,
    // so the first keeps running undisturbed.
    if (instance && !engine::SameObject(instance, self)) {
        engine::Destroy(sceneObject());
        return;
    }
    instance = self;
    engine::KeepAcrossSceneLoads(sceneObject());
    stopwatch.Start();
    lastMemory = GC::GetTotalMemory(false);
    // Collections that happened before this point are part of the baseline and are not logged.
    lastGCCount = GC::CollectionCount(0);
}

void GCMonitorPro::Start() { showOnScreen = true; }

void GCMonitorPro::Update() {
    const float frame = engine::Time::unscaledDeltaTime();
    // Each frame moves the average a tenth of the way: from 0.020 s, a 0.030 s frame gives 0.021
    // s, shown as about 47.6 FPS.
    deltaTime += (frame - deltaTime) * 0.1f;
    fpsTimer += frame;
    // The timer gets here only after some positive frame time, so deltaTime is above zero for the
    // division.
    if (fpsTimer >= fpsUpdateInterval) {
        fpsTimer = 0;
        fps = 1.0f / deltaTime;
    }
    // Game time stands still at time scale 0, and so does sampling.
    const double now = engine::Time::time();
    if (now >= nextUpdateTime) {
        // The next time counts from now, not from the missed deadline, so a long frame is followed
        // by one sample and not a burst.
        nextUpdateTime = now + updateInterval;
        UpdateMemoryStatus();
    }
}

void GCMonitorPro::UpdateMemoryStatus() {
    const int64_t memory = GC::GetTotalMemory(false);
    const int count = GC::CollectionCount(0);
    // Several collections between two samples give one log line, with the count showing the total.
    // The first interval runs from Awake, because lastGCTime starts at 0.
    if (count > lastGCCount) {
        const float seconds = static_cast<float>(stopwatch.ElapsedMilliseconds()) / 1000.0f;
        const float interval = seconds - lastGCTime;
        lastGCTime = seconds;
        Log::d("<color=orange>[GC]</color> GC触发 | 间隔: " + engine::FormatFixed(interval, 2) +
               "s | 总次数: " + std::to_string(count));
        lastGCCount = count;
    }
    const float mb = ToMB(memory);
    memorySamples[static_cast<size_t>(sampleIndex)] = mb;
    sampleIndex = (sampleIndex + 1) % trendSampleCount;
    // The trend is checked only when the ring wraps, after every ten samples. At that moment slot
    // 0 is the oldest and slot 9 the newest, so CheckLeakTrend can read in index order. The flag
    // keeps its value until the next wrap.
    if (sampleIndex == 0) {
        leakSuspected = CheckLeakTrend();
        if (leakSuspected) Log::w("<color=#FF5555>[GCMonitorPro]</color> ⚠ 检测到内存持续上升，可能存在泄漏！");
    }
    memoryHistory[static_cast<size_t>(historyIndex)] = mb;
    historyIndex = (historyIndex + 1) % maxGraphPoints;
    lastMemory = memory;
}

// Needs a net rise above 50 MB and at least 8 rises among the 9 neighbouring pairs. Samples of
// 100, 110 and so on to 190 pass with 90 MB and 9 rises; 100 to 145 in steps of 5 fails on the
// total.
bool GCMonitorPro::CheckLeakTrend() const {
    if (!(memorySamples[trendSampleCount - 1] - memorySamples[0] > 50)) return false;
    int rises = 0;
    for (size_t k = 1; k < memorySamples.size(); ++k)
        if (memorySamples[k] > memorySamples[k - 1]) ++rises;
    return rises > 7;
}

// Limits belong to the higher level: exactly 400 is already yellow and exactly 800 red.
GCMonitorPro::SafetyLevel GCMonitorPro::GetMemorySafetyLevel(float memoryMB) {
    if (memoryMB < 400) return {"🟢 安全", "#00FF00"};
    if (memoryMB < 800) return {"🟡 偏高", "#FFFF00"};
    return {"🔴 危险", "#FF4040"};
}

const char* GCMonitorPro::FpsColor(float fps) { return fps >= 50 ? "#00FF00" : fps >= 30 ? "#FFFF00" : "#FF0000"; }

void GCMonitorPro::ForceGC() {
    const int64_t before = GC::GetTotalMemory(false);
    GC::Collect();
    GC::WaitForPendingFinalizers();
    // The difference is signed, so a heap that grew in the meantime is logged as a negative
    // amount.
    const float freed = ToMB(before - GC::GetTotalMemory(true));
    Log::d("<color=#88FF88>[GCMonitorPro]</color> 手动GC完成，释放约 <b>" + engine::FormatFixed(freed, 2) + " MB</b>");
    panel.frame = -1;  // the panel shows the figures after the collection
    UpdateMemoryStatus();
}

// Only the width sets the scale. At 960 pixels it is 0.5, giving font size 14, a panel at 750, 5
// of 180 by 200, and a graph at 750, 210 of 180 by 60.
GCMonitorPro::PanelLayout GCMonitorPro::LayoutFor(int screenWidth) {
    const float s = static_cast<float>(screenWidth) / kDesignWidth;
    return {s, static_cast<int>(std::ceil(28 * s)), Rect(1500 * s, 10 * s, 360 * s, 400 * s),
            Rect(1500 * s, 420 * s, 360 * s, 120 * s)};
}

void GCMonitorPro::OnGUI() {
    if (!showOnScreen) return;
    const PanelLayout layout = LayoutFor(engine::Screen::width());
    if (panel.frame != engine::Time::frameCount()) {
        panel.frame = engine::Time::frameCount();
        panel.memoryMB = ToMB(GC::GetTotalMemory(false));
        panel.gcCount = GC::CollectionCount(0);
        panel.totalMB = ToMB(GC::GetTotalAllocatedMemory());
        panel.incremental = GC::isIncremental();
    }
    const SafetyLevel level = GetMemorySafetyLevel(panel.memoryMB);

    engine::gui::GUIStyle style = GUI::skin().label;
    style.richText = true;
    style.fontSize = layout.fontSize;

    GUILayout::BeginArea(layout.area, GUI::skin().box);
    GUILayout::Label("<b><color=#00FFFF>🧠 VURevider Ezi</color></b>", style);
    GUILayout::Label(std::string("FPS: <color=") + FpsColor(fps) + ">" + engine::FormatFixed(fps, 1) + "</color>", style);
    GUILayout::Label("GC次数: <color=orange>" + std::to_string(panel.gcCount) + "</color>", style);
    GUILayout::Label("托管内存: <color=white>" + engine::FormatFixed(panel.memoryMB, 1) + " MB</color>", style);
    GUILayout::Label("总内存: <color=white>" + engine::FormatFixed(panel.totalMB, 1) + " MB</color>", style);
    GUILayout::Label(
        std::string("增量GC: ") + (panel.incremental ? "<color=#00FF00>开启</color>" : "<color=#FF0000>关闭</color>"), style);
    GUILayout::Space(5 * layout.scale);
    GUILayout::Label("内存安全等级: <b><color=" + level.color + ">" + level.label + "</color></b>", style);
    if (leakSuspected) GUILayout::Label("<b><color=#FF5555>⚠ 疑似内存泄漏趋势！</color></b>", style);
    GUILayout::Space(8 * layout.scale);
    GUI::SetBackgroundColor(Color(0.7f, 1, 0.7f, 1));
    if (GUILayout::Button("💥 Force GC (手动回收)", {GUILayout::Height(static_cast<float>(style.fontSize) * 1.2f)})) ForceGC();
    GUILayout::EndArea();

    // Drawn after EndArea because the graph has its own screen rectangle and takes no place in the
    // panel's layout.
    DrawMemoryGraph(layout.graph.x, layout.graph.y, layout.graph.width, layout.graph.height);
}

std::array<float, GCMonitorPro::maxGraphPoints> GCMonitorPro::GraphSamples() const {
    std::array<float, maxGraphPoints> out{};
    // Starting at historyIndex unrolls the ring: with index 5, the output begins at slot 5 and
    // ends at slot 4. Slots not yet written read as 0.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = memoryHistory[(i + static_cast<size_t>(historyIndex)) % memoryHistory.size()];
    return out;
}

std::array<Vector2, GCMonitorPro::maxGraphPoints> GCMonitorPro::GraphPoints(float x, float y, float w, float h) const {
    const auto samples = GraphSamples();
    std::array<Vector2, maxGraphPoints> points;
    // GUI y grows downward, hence the subtraction from the bottom edge. In a 360 by 120 box points
    // are 3 pixels apart, the last at x + 357, and 400 MB lies 40 pixels above the bottom. Values
    // over 1200 MB land above the box, as nothing clamps them.
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = {x + w / maxGraphPoints * static_cast<float>(i), y + h - h / kGraphTopMB * samples[i]};
    return points;
}

void GCMonitorPro::DrawMemoryGraph(float x, float y, float w, float h) const {
    GUI::Box(Rect(x, y, w, h), "内存趋势 (MB)");
    const auto points = GraphPoints(x, y, w, h);
    for (size_t i = 1; i < points.size(); ++i) DrawLine(points[i - 1], points[i], Color(0, 1, 0, 1), 2);
}

// Draws a line as a horizontal strip of the segment's length, rotated about p1 onto p2.
void GCMonitorPro::DrawLine(Vector2 p1, Vector2 p2, Color color, float width) {
    const Color savedColor = GUI::color();
    const engine::ui::Matrix2D savedMatrix = GUI::matrix();
    GUI::SetColor(color);
    const Vector2 d = p2 - p1;
    float angle = AngleDegrees(d, Vector2(1, 0));
    // AngleDegrees has no sign, so a segment going up the screen needs it negated: from 0, 0 to 3,
    // -3 the angle is -45.
    if (p2.y < p1.y) angle = -angle;
    engine::gui::GUIUtility::RotateAroundPivot(angle, p1);
    GUI::DrawTexture(Rect(p1.x, p1.y, d.magnitude(), width), GUI::whiteTexture());
    // Without restoring the matrix, each segment's rotation would carry over into the next one and
    // into later GUI drawing.
    GUI::SetMatrix(savedMatrix);
    GUI::SetColor(savedColor);
}

}  // namespace KQFramework
