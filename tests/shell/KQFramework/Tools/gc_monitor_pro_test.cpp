/*
 * Runs the memory monitor against a fake heap and a stepped clock, so that sample times, intervals
 * and figures are exact. A test sets the heap's size, steps a frame of half a second to have it
 * sampled once, and then reads the monitor's flag, log lines or graph. The monitor is a single
 * shared instance, so tests that loop over cases destroy it after each one to start the next with
 * empty samples. The last two tests render the panel, examine its pixels, and press its button
 * through scripted input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "KQFramework/Tools/GCMonitorPro.h"
#include "engine/core/Console.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/gui/GUIStyle.h"
#include "engine/runtime/GC.h"
#include "engine/runtime/Stopwatch.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRenderer.h"
#include "support/EngineTest.h"
#include "support/FakeHeapStatistics.h"

using KQFramework::GCMonitorPro;
using namespace engine;

namespace {

using testsupport::FakeHeapStatistics;
constexpr int64_t kMB = FakeHeapStatistics::kMB;

class GCMonitorProTest : public testsupport::EngineTest {
protected:
    // The button test relies on this size, both for the layout it asks for and for turning image
    // rows into screen points.
    void SetUp() override {
        EngineTest::SetUp();
        Screen::SetResolution(1920, 1080, true);
    }

    // Half a second of game time: exactly one heap sample per frame.
    static void SampleFrame() { Frame(0.5f); }

    std::shared_ptr<FakeHeapStatistics> heap = std::make_shared<FakeHeapStatistics>();
    // Declared after the heap because it is built from it; members are set up in order of
    // declaration and released in reverse.
    ScopedHeapStatistics heapScope{heap};
    // Collection intervals on the engine's stepped clock.
    ScopedStopwatchClock clock{[] { return Time::realtimeSinceStartup(); }};
    ScopedConsoleCapture console;
};

// The text has to match to the letter, colour tags included.
const std::string kLeakLine = "<color=#FF5555>[GCMonitorPro]</color> ⚠ 检测到内存持续上升，可能存在泄漏！";

// A leak needs ten samples with a rise of more than 50 MB from first to last, and at most one fall
// on the way. 100 to 154 is 54 and counts; 100 to 150 is exactly 50 and does not. The case with
// two falls rises by 60 MB and is still rejected.
TEST_F(GCMonitorProTest, LeakIsSuspectedOnlyForASteadyRiseOfMoreThan50MB) {
    struct Case {
        const char* name;
        std::vector<float> mb;  // ten samples, oldest first
        bool leak;
    };
    const Case cases[] = {
        {"6 MB rises", {100, 106, 112, 118, 124, 130, 136, 142, 148, 154}, true},
        {"one fall among 9 steps", {100, 110, 120, 115, 125, 130, 135, 140, 150, 160}, true},
        {"two falls", {100, 110, 120, 115, 125, 130, 125, 140, 150, 160}, false},
        {"50 MB exactly", {100, 106, 112, 118, 124, 130, 136, 142, 148, 150}, false},
        {"flat", {300, 300, 300, 300, 300, 300, 300, 300, 300, 300}, false},
        {"falling", {400, 390, 380, 370, 360, 350, 340, 330, 320, 310}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto monitor = GCMonitorPro::Instance();
        // Without this the warning of an earlier case would be found again.
        console.Clear();
        for (size_t i = 0; i < c.mb.size(); ++i) {
            heap->SetMB(c.mb[i]);
            SampleFrame();
            if (i < c.mb.size() - 1) {
                EXPECT_FALSE(monitor->isLeakSuspected()) << "before the ring is full";
            }
        }
        EXPECT_EQ(monitor->isLeakSuspected(), c.leak);
        EXPECT_EQ(console.Contains(LogType::Warning, kLeakLine), c.leak);
        if (c.leak) {
            // The flag holds until the next full ring of samples.
            for (int i = 0; i < 9; ++i) SampleFrame();
            EXPECT_TRUE(monitor->isLeakSuspected());
            SampleFrame();
            EXPECT_FALSE(monitor->isLeakSuspected());
        }
        // Destroyed at once, so the next case gets a new monitor with no samples in it.
        DestroyImmediate(monitor->sceneObject());
    }
}

// A collection is noticed at the next sample, not when it happens. The first is seen at 1.5 s. The
// other three fall between the samples at 2.0 s and 2.5 s and share one line: an interval of 2.5 -
// 1.5 = 1.00 s, and a total of 1 + 3 = 4.
TEST_F(GCMonitorProTest, CollectionsAreLoggedAtTheNextSampleWithTheirInterval) {
    auto monitor = GCMonitorPro::Instance();
    SampleFrame();  // the first sample: nothing collected yet
    SampleFrame();
    heap->AllocatorTrims();
    EXPECT_TRUE(console.Messages(LogType::Log).empty());
    SampleFrame();  // three frames of 0.5 s since the monitor started
    // Two requests of someone else and one trim of the allocator's own before the next sample.
    SampleFrame();
    GC::Collect();
    GC::Collect();
    heap->AllocatorTrims();
    SampleFrame();
    const std::vector<std::string> expected = {
        "<color=orange>[GC]</color> GC触发 | 间隔: 1.50s | 总次数: 1",
        "<color=orange>[GC]</color> GC触发 | 间隔: 1.00s | 总次数: 4",
    };
    EXPECT_EQ(console.Messages(LogType::Log), expected);
}

TEST_F(GCMonitorProTest, GraphKeepsTheLast120SamplesOldestFirst) {
    auto monitor = GCMonitorPro::Instance();
    for (int i = 1; i <= 5; ++i) {
        heap->SetMB(static_cast<float>(i));
        SampleFrame();
    }
    auto samples = monitor->GraphSamples();
    for (int i = 0; i < 115; ++i) ASSERT_EQ(samples[i], 0) << "slot " << i << " is still empty";
    // New samples enter at the end: after five of them slot 115 holds 1 and slot 119 holds 5.
    for (int i = 115; i < 120; ++i) EXPECT_EQ(samples[i], static_cast<float>(i - 114));

    for (int i = 6; i <= 130; ++i) {
        heap->SetMB(static_cast<float>(i));
        SampleFrame();
    }
    samples = monitor->GraphSamples();
    // Of 130 samples the first ten have dropped out, so slot 0 holds 11 and slot 119 holds 130.
    for (int i = 0; i < 120; ++i) ASSERT_EQ(samples[i], static_cast<float>(i + 11)) << "slot " << i;

    // Oldest at the left edge, newest at the right; 0 to 1200 MB from the bottom up.
    const auto points = monitor->GraphPoints(100, 50, 1200, 600);
    EXPECT_FLOAT_EQ(points.front().x, 100);
    // 600 units of height for 1200 MB make half a unit per MB, measured up from the bottom edge at
    // 650. 11 MB is therefore at 644.5 and 130 MB at 585.
    EXPECT_FLOAT_EQ(points.front().y, 50 + 600 - 11 * 0.5f);
    // The step is 1200 / 120 = 10, so the newest of the 120 points lies one step short of the
    // right edge.
    EXPECT_FLOAT_EQ(points.back().x, 100 + 10 * 119);
    EXPECT_FLOAT_EQ(points.back().y, 50 + 600 - 130 * 0.5f);

    // Sampling follows game time: it stands still at time scale 0.
    Time::SetTimeScale(0);
    heap->SetMB(999);
    for (int i = 0; i < 4; ++i) SampleFrame();
    EXPECT_EQ(monitor->GraphSamples().back(), 130);
}

TEST_F(GCMonitorProTest, FrameRateIsSmoothedAndRefreshedEveryHalfSecond) {
    auto monitor = GCMonitorPro::Instance();
    // Ten frames of 1/40 s are 0.25 s, half of the refresh period.
    Frames(10, 1.0f / 40);
    EXPECT_EQ(monitor->currentFps(), 0) << "no refresh before half a second";
    Frames(390, 1.0f / 40);
    EXPECT_NEAR(monitor->currentFps(), 40, 0.05f);
    // A slower frame moves the smoothed time a tenth of the way; the figure waits for its refresh.
    Frames(3, 1.0f / 20);
    EXPECT_NEAR(monitor->currentFps(), 40, 0.05f);
    // The remaining difference shrinks to nine tenths with each frame, so after 200 frames nothing
    // measurable is left of the old rate.
    Frames(200, 1.0f / 20);
    EXPECT_NEAR(monitor->currentFps(), 20, 0.05f);
}

// Each threshold belongs to the band above it: 400 MB is already yellow and 800 MB red, while 50
// frames per second is still green and 30 still yellow.
TEST_F(GCMonitorProTest, SafetyLevelsAndFrameRateColoursChangeAtTheirThresholds) {
    struct Level {
        float mb;
        const char* label;
        const char* color;
    };
    for (const Level& l : {Level{0, "🟢 安全", "#00FF00"}, Level{399.9f, "🟢 安全", "#00FF00"},
                           Level{400, "🟡 偏高", "#FFFF00"}, Level{799.9f, "🟡 偏高", "#FFFF00"},
                           Level{800, "🔴 危险", "#FF4040"}, Level{5000, "🔴 危险", "#FF4040"}}) {
        const auto level = GCMonitorPro::GetMemorySafetyLevel(l.mb);
        EXPECT_EQ(level.label, l.label) << l.mb;
        EXPECT_EQ(level.color, l.color) << l.mb;
    }
    struct Rate {
        float fps;
        const char* color;
    };
    for (const Rate& r : {Rate{60, "#00FF00"}, Rate{50, "#00FF00"}, Rate{49.9f, "#FFFF00"}, Rate{30, "#FFFF00"},
                          Rate{29.9f, "#FF0000"}, Rate{0, "#FF0000"}})
        EXPECT_STREQ(GCMonitorPro::FpsColor(r.fps), r.color) << r.fps;
}

TEST_F(GCMonitorProTest, InstanceIsOneMonitorOnItsOwnObjectThatSurvivesSceneLoads) {
    auto monitor = GCMonitorPro::Instance();
    EXPECT_TRUE(SameObject(GCMonitorPro::Instance(), monitor));
    EXPECT_EQ(monitor->sceneObject()->GetName(), "[GCMonitorPro]");
    // The panel is off until the monitor's first frame switches it on, so a render before that
    // frame would not show it.
    EXPECT_FALSE(monitor->showOnScreen);
    Frame();
    EXPECT_TRUE(monitor->showOnScreen);

    SceneManager::RegisterScene("Next", [] {
        // A monitor placed in the next scene gives way to the one that is there.
        SceneObject::Create("PlacedMonitor")->AddComponent<GCMonitorPro>();
    });
    SceneManager::LoadScene("Next");
    // The load is carried out in this frame, and the placed monitor must have given way by the end
    // of it.
    Frame();
    EXPECT_TRUE(monitor) << "kept across the load";
    EXPECT_TRUE(SameObject(GCMonitorPro::Instance(), monitor));
    EXPECT_FALSE(SceneObject::Find("PlacedMonitor")) << "the newcomer's object is destroyed";

    Destroy(monitor->sceneObject());
    Frame();
    auto second = GCMonitorPro::Instance();
    EXPECT_TRUE(second);
    // Once the old monitor is destroyed, Instance makes another instead of handing out the dead
    // one.
    EXPECT_FALSE(SameObject(second, monitor));
}

// The pixel-exact spots of the panel on a screen of the given size.
struct Screenful {
    int width, height;
    GCMonitorPro::PanelLayout layout;
};

// Alpha is not compared. The default tolerance is a little over 7 steps of an 8-bit channel.
bool Near(ui::Color a, ui::Color b, float eps = 0.03f) {
    return std::abs(a.r - b.r) <= eps && std::abs(a.g - b.g) <= eps && std::abs(a.b - b.b) <= eps;
}

TEST_F(GCMonitorProTest, PanelIsRenderedInTheTopRightCornerOfThePng) {
    const Screenful screens[] = {
        {1920, 1080, {1, 28, {1500, 10, 360, 400}, {1500, 420, 360, 120}}},
        {1080, 1920, {0.5625f, 16, {843.75f, 5.625f, 202.5f, 225}, {843.75f, 236.25f, 202.5f, 67.5f}}},
    };
    // Magenta has no green, while yellow, cyan and green have it in full, so background pixels
    // never add to the counts below.
    const ui::Color background{1, 0, 1, 1};
    for (const Screenful& s : screens) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        const auto layout = GCMonitorPro::LayoutFor(s.width);
        EXPECT_FLOAT_EQ(layout.scale, s.layout.scale);
        EXPECT_EQ(layout.fontSize, s.layout.fontSize);
        EXPECT_EQ(layout.area, s.layout.area);
        EXPECT_EQ(layout.graph, s.layout.graph);

        Screen::SetResolution(s.width, s.height, true);
        auto monitor = GCMonitorPro::Instance();
        heap->SetMB(600);  // the high level, in yellow
        // The first frame turns the panel on, and each of the three adds a sample to the graph.
        Frames(3, 0.5f);
        ui::UiRenderer renderer;
        renderer.SetClearColor(background);
        renderer.Render();
        const std::string file = "gc_monitor_panel_" + std::to_string(s.width) + ".png";
        ASSERT_TRUE(renderer.SavePng(file));
        const auto png = ui::UiImage::LoadPng(file);
        ASSERT_TRUE(png.has_value());
        ASSERT_EQ(png->width(), s.width);

        // The area's box and the graph's box start and end where the layout puts them.
        for (const ui::Rect& r : {layout.area, layout.graph}) {
            // Edges may fall between pixels, so the probes keep a margin. For a box from 843.75 to
            // 1046.25, left is 845 and right 1044; the outside probes are then 842 and 1048, clear
            // of both edges.
            const int left = static_cast<int>(std::ceil(r.xMin())) + 1, right = static_cast<int>(r.xMax()) - 2;
            const int top = static_cast<int>(std::ceil(r.yMin())) + 1, mid = static_cast<int>(r.center().y);
            EXPECT_FALSE(Near(png->GetPixel(left, mid), background)) << "inside the left edge of " << r.x;
            EXPECT_FALSE(Near(png->GetPixel(right, mid), background)) << "inside the right edge";
            EXPECT_FALSE(Near(png->GetPixel(left, top), background)) << "inside the top edge";
            EXPECT_TRUE(Near(png->GetPixel(left - 3, mid), background)) << "left of the box";
            EXPECT_TRUE(Near(png->GetPixel(right + 4, mid), background)) << "right of the box";
        }
        // Text in the level's yellow and the title's cyan, and the graph's green line.
        int yellow = 0, cyan = 0, green = 0;
        for (int y = 0; y < static_cast<int>(layout.graph.yMax()) + 4; ++y)
            for (int x = static_cast<int>(layout.area.xMin()); x < static_cast<int>(layout.area.xMax()); ++x) {
                const ui::Color p = png->GetPixel(x, y);
                // The wider tolerance also accepts pixels slightly blended with what lies behind
                // them.
                yellow += Near(p, {1, 1, 0, 1}, 0.1f);
                cyan += Near(p, {0, 1, 1, 1}, 0.1f);
                green += Near(p, {0, 1, 0, 1}, 0.1f);
            }
        // The text thresholds shrink with the scale, as smaller text covers fewer pixels.
        EXPECT_GT(yellow, 20 * layout.scale);
        EXPECT_GT(cyan, 40 * layout.scale);
        EXPECT_GT(green, layout.graph.width / 2) << "the graph's line";
        DestroyImmediate(monitor->sceneObject());
    }
}

TEST_F(GCMonitorProTest, ForceGcButtonTrimsTheHeapWhenClicked) {
    auto monitor = GCMonitorPro::Instance();
    auto events = SceneObject::Create("EventSystem")->AddComponent<ui::EventSystem>();
    SampleFrame();
    // Find the button as a player does: the green-tinted plate in the panel.
    ui::UiRenderer renderer;
    const ui::UiImage& frame = renderer.Render();
    const auto layout = GCMonitorPro::LayoutFor(1920);
    // Taken from the skin and multiplied by the button's tint, so the search follows the skin's
    // own colour.
    const ui::Color plate = gui::GUISkin::Default().button.normal.background * ui::Color(0.7f, 1, 0.7f, 1);
    // The box starts inside out. If no pixel matches, the differences below are negative and the
    // test stops there.
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
    for (int y = static_cast<int>(layout.area.yMin()); y < static_cast<int>(layout.area.yMax()); ++y)
        for (int x = static_cast<int>(layout.area.xMin()); x < static_cast<int>(layout.area.xMax()); ++x) {
            if (Near(frame.GetPixel(x, y), plate, 0.02f)) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
        }
    ASSERT_GT(maxX - minX, 200) << "no button plate found";
    ASSERT_GT(maxY - minY, 20);
    // Image rows count downwards and screen points upwards, so the row is subtracted from the
    // screen's height.
    const Vector2 centre{(minX + maxX) / 2.0f, 1080.0f - (minY + maxY) / 2.0f};  // screen points, y up

    // Earlier frames may have trimmed already, so only the difference is checked.
    const int trims = heap->trims;
    heap->trimFreesInUse = 12 * kMB + kMB / 4;  // the trim gives back 12.25 MB
    console.Clear();
    auto script = std::make_shared<ui::ScriptedInput>();
    // The steps are numbered by frame: the first Frame below delivers the press, the second the
    // release.
    script->Press(0, centre).Release(1, centre);
    events->AddInputSource(script);
    Frame();
    EXPECT_EQ(heap->trims, trims) << "a press alone does not collect";
    Frame();
    // One click trims twice, so a check for a single trim would fail.
    EXPECT_EQ(heap->trims, trims + 2) << "the collection and the reading after a forced one";
    EXPECT_TRUE(console.Contains(LogType::Log, "<color=#88FF88>[GCMonitorPro]</color> 手动GC完成，释放约 <b>12.25 MB</b>"));
    // Contains accepts part of a message; the interval and the total after this text are left
    // open.
    EXPECT_TRUE(console.Contains(LogType::Log, "<color=orange>[GC]</color> GC触发"));
    // The sample taken at once shows the lower heap.
    EXPECT_FLOAT_EQ(monitor->GraphSamples().back(), 100 - 12.25f);
}

}  // namespace
