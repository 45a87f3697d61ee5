#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Console.h"
#include "engine/core/Screen.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUILayout.h"
#include "engine/gui/GuiBehaviour.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRenderer.h"
#include "support/EngineTest.h"

using namespace engine;
using namespace engine::gui;
using engine::ui::PointerInputEvent;
using engine::ui::ScriptedInput;

namespace {

// A component whose OnGUI is the test's.
class Scripted : public GuiBehaviour {
public:
    std::function<void()> onGui;
    void OnGUI() override {
        if (onGui) onGui();
    }
};

class GuiTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Screen::SetResolution(1280, 720, true);
    }

    static Ref<Scripted> MakeGui(const std::string& name, std::function<void()> onGui) {
        auto gui = SceneObject::Create(name)->AddComponent<Scripted>();
        gui->onGui = std::move(onGui);
        return gui;
    }

    // The pixel at GUI point (x, y): the renderer's frame has row 0 at the top, as the GUI.
    static ui::Color At(const ui::UiImage& frame, int x, int y) { return frame.GetPixel(x, y); }
};

TEST_F(GuiTest, LayoutStacksRowsInAreasKeepingTheLargerFacingMargin) {
    GUIStyle tall;
    tall.fixedHeight = 20;
    tall.margin = {3, 5, 2, 6};
    GUIStyle flat;
    flat.fixedHeight = 10;
    flat.margin = {0, 0, 4, 1};
    GUIStyle panel;
    panel.padding = {10, 10, 8, 8};
    GUIStyle wrapping = GUISkin::Default().label;
    GUIStyle oneLine = wrapping;
    oneLine.wordWrap = false;
    std::vector<ui::Rect> rects;
    float wrappedHeight = 0, wideHeight = 0, unwrappedHeight = 0;
    MakeGui("Layout", [&] {
        rects.clear();
        GUILayout::BeginArea({100, 50, 200, 300}, panel);
        rects.push_back(GUILayout::GetRect("a", tall));  // the first row keeps its own top margin
        rects.push_back(GUILayout::GetRect("b", flat));  // max(6, 4) below the first
        GUILayout::Space(7);                             // flat's bottom margin, then 7
        rects.push_back(GUILayout::GetRect("c", tall, {GUILayout::Height(33), GUILayout::Width(50)}));
        GUILayout::EndArea();
        rects.push_back(GUILayout::GetRect("d", flat));  // outside every area: the screen
        const std::string text = "一二三四五六七八九十一二三四五六七八九十";
        wrappedHeight = wrapping.CalcHeight(text, 60);
        wideHeight = wrapping.CalcHeight(text, 1000);
        unwrappedHeight = oneLine.CalcHeight(text, 60);
    });
    ui::UiRenderer renderer;
    renderer.Render();
    ASSERT_EQ(rects.size(), 4u);
    EXPECT_EQ(rects[0], ui::Rect(113, 60, 172, 20));
    EXPECT_EQ(rects[1], ui::Rect(110, 86, 180, 10));
    EXPECT_EQ(rects[2], ui::Rect(113, 106, 50, 33));
    EXPECT_EQ(rects[3], ui::Rect(0, 4, 1280, 10));
    // Text heights come from the text engine: a wrapping style grows with the lines it needs.
    EXPECT_GT(wideHeight, wrapping.padding.vertical());
    EXPECT_GT(wrappedHeight, 2.5f * (wideHeight - wrapping.padding.vertical()));
    EXPECT_FLOAT_EQ(unwrappedHeight, wideHeight);
}

TEST_F(GuiTest, ButtonClicksThroughTheEventSystemAndKeepsItsPointerFromTheUiBelow) {
    // A canvas button under the whole screen counts what reaches the retained UI.
    auto canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<ui::Canvas>();
    auto under = SceneObject::Create("Under");
    auto rt = under->AddComponent<ui::RectTransform>();
    rt->SetParent(canvas->transform(), false);
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    rt->SetSizeDelta({0, 0});
    under->AddComponent<ui::Image>();
    int uiClicks = 0, guiClicks = 0;
    under->AddComponent<ui::Button>()->onClick().AddListener([&] { ++uiClicks; });
    // The GUI button is at (0, 0, 100, 40) moved right by the matrix: GUI x 100..200, y 0..40,
    // which is screen y 680..720.
    MakeGui("Panel", [&] {
        GUI::SetMatrix(ui::Matrix2D::Translate(100, 0));
        if (GUI::Button({0, 0, 100, 40}, "A")) ++guiClicks;
    });
    auto events = SceneObject::Create("Events")->AddComponent<ui::EventSystem>();
    auto script = std::make_shared<ScriptedInput>();
    script->Press(0, {150, 700}).Release(1, {150, 700});                          // on it
    script->Press(2, {50, 700}).Release(3, {50, 700});                            // where it would be without the matrix
    script->Press(4, {150, 700}).Move(5, {150, 500}).Release(6, {150, 500});     // pressed, released elsewhere
    script->Press(7, {150, 700}, ui::kMouseRight).Release(8, {150, 700}, ui::kMouseRight);  // the right button
    script->Press(9, {160, 690}, 0).Release(10, {160, 690}, 0);                   // a finger
    events->AddInputSource(script);

    struct Step {
        int guiClicks, uiClicks;
    };
    const Step expected[] = {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {2, 1}};
    for (size_t frame = 0; frame < std::size(expected); ++frame) {
        Frame();
        EXPECT_EQ(guiClicks, expected[frame].guiClicks) << "after frame " << frame;
        EXPECT_EQ(uiClicks, expected[frame].uiClicks) << "after frame " << frame;
    }
}

TEST_F(GuiTest, RepaintDrawsTintedPlatesAndRotatedTexturesInTheRenderedFrame) {
    MakeGui("Back", [] {
        GUI::Box({10, 10, 100, 100});
        GUI::SetBackgroundColor({1, 0, 0, 1});
        GUI::Button({200, 10, 100, 50}, "");
        GUI::SetColor({0, 0, 1, 1});
        GUIUtility::RotateAroundPivot(90, {400, 100});  // the bar from the pivot now points down
        GUI::DrawTexture({400, 100, 100, 10}, GUI::whiteTexture());
    });
    // Drawn later, so on top; it starts from the default colour and matrix.
    MakeGui("Front", [] { GUI::DrawTexture({60, 60, 20, 20}, GUI::whiteTexture()); });
    auto events = SceneObject::Create("Events")->AddComponent<ui::EventSystem>();
    ui::UiRenderer renderer;
    const ui::UiImage& frame = renderer.Render();

    const ui::Color box = At(frame, 30, 30);
    EXPECT_GT(box.b, 0.01f);  // a dark, slightly blue panel over black
    EXPECT_LT(box.r, 0.2f);
    const ui::Color plate = At(frame, 250, 35);
    EXPECT_GT(plate.r, 0.3f);  // the grey plate keeps only its red under a red background colour
    EXPECT_LT(plate.g, 0.02f);
    EXPECT_NEAR(At(frame, 395, 150).b, 1, 0.02f);
    EXPECT_LT(At(frame, 395, 150).r, 0.02f);
    EXPECT_LT(At(frame, 450, 105).b, 0.02f);  // nothing where the bar lay before the rotation
    EXPECT_NEAR(At(frame, 70, 70).r, 1, 0.02f);  // white, over the box

    // The mouse over the button lights its plate up.
    events->ProcessEvent({PointerInputEvent::Kind::Move, ui::kMouseLeft, {250, 720 - 35}, {}});
    const float before = plate.r;
    EXPECT_GT(renderer.Render().GetPixel(250, 35).r, before + 0.05f);
}

TEST_F(GuiTest, MisuseIsReportedAndTheOtherComponentsStillDraw) {
    EXPECT_THROW(GUI::Label({0, 0, 10, 10}, "x"), InvalidOperationException);
    int hiddenCalls = 0;
    MakeGui("Thrower", [] { throw std::runtime_error("boom"); });
    MakeGui("Unbalanced", [] {
        GUILayout::EndArea();
        GUILayout::BeginArea({0, 0, 10, 10});
    });
    MakeGui("Disabled", [&] { ++hiddenCalls; })->SetEnabled(false);
    MakeGui("Inactive", [&] { ++hiddenCalls; })->sceneObject()->SetActive(false);
    MakeGui("Last", [] { GUI::DrawTexture({0, 0, 20, 20}, GUI::whiteTexture()); });
    ScopedConsoleCapture capture;
    ui::UiRenderer renderer;
    const ui::UiImage& frame = renderer.Render();
    EXPECT_TRUE(capture.Contains(LogType::Error, "boom"));
    EXPECT_TRUE(capture.Contains(LogType::Error, "GUILayout: EndArea without BeginArea"));
    EXPECT_TRUE(capture.Contains(LogType::Error, "an area begun in OnGUI of 'Unbalanced' was not ended"));
    EXPECT_EQ(hiddenCalls, 0);
    EXPECT_NEAR(frame.GetPixel(10, 10).g, 1, 0.02f);
}

}  // namespace
