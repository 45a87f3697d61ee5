/*
 * Sends presses, moves and releases to hit boxes on screen and checks what the small forwarding
 * components hand on to their callbacks. Each test puts a forwarder on an object, sets its
 * callback, drives the pointer and compares what was recorded. Forwarders that rely on a partner
 * component start listening in their first frame, so a frame has to run between adding them and
 * the input they should report. The fixture captures the console, and a test ends with an error
 * count that must match exactly, so a callback that fails quietly into the log still fails the
 * test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/UIComponent/ButtonBase.h"
#include "KQFramework/Tools/ButtonExt.h"
#include "KQFramework/Tools/ButtonExt2.h"
#include "KQFramework/Tools/DragBase.h"
#include "KQFramework/Tools/DragHander.h"
#include "KQFramework/Tools/DragSlider.h"
#include "KQFramework/Tools/IgnoreRayCast.h"
#include "KQFramework/Tools/PointerDownHander.h"
#include "KQFramework/Tools/PointerUpHander.h"
#include "KQFramework/Tools/ToggleExt.h"
#include "engine/core/Console.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "shell/Core/UIComponent/UiComponentTest.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Spans x 100 to 300 and y 100 to 200. The short drags from kIn, up to 60 units across, therefore
// stay inside the box.
constexpr Rect kBox{100, 100, 200, 100};
constexpr Vector2 kIn{150, 150};

class ForwardersTest : public uicomp::UiComponentTest {
protected:
    // Errors and exceptions are counted before the base class tears down, so whatever that
    // teardown logs is not part of the figure. A test that provokes errors sets expectedErrors to
    // their exact number; both fewer and more fail.
    void TearDown() override {
        EXPECT_EQ(console.Count(LogType::Error) + console.Count(LogType::Exception), expectedErrors)
            << "forwarders never fail";
        UiComponentTest::TearDown();
    }
    ScopedConsoleCapture console;
    size_t expectedErrors = 0;
};

// Counts what a subclass of the drag base receives.
class DragCounter : public DragBase {
public:
    // The record is ignored here: the order of the names alone shows which virtual operation was
    // called.
    void OnBeginDrag(PointerEventData&) override { log.push_back("begin"); }
    void OnDrag(PointerEventData&) override { log.push_back("drag"); }
    void OnEndDrag(PointerEventData&) override { log.push_back("end"); }
    std::vector<std::string> log;
};

}  // namespace

// Phase 0 is the begin, 1 a drag and 2 the end. The move by 5 reports nothing, and the move by 20
// reports both 0 and 1. That makes positions[1] the first drag at +20 and positions[3] the last
// one at +60.
TEST_F(ForwardersTest, DragHanderReportsPhasesWithTheEventSystemsRecord) {
    auto go = HitBox("Drag", kBox);
    auto drag = go->AddComponent<DragHander>();
    std::vector<int> phases;
    std::vector<Vector2> positions;
    drag->mAction = [&](PointerEventData& e, int phase) {
        EXPECT_EQ(&e, Pointer()) << "the record is passed on as it is";
        phases.push_back(phase);
        positions.push_back(e.position);
    };
    Press(kIn);
    Move(kIn + Vector2{5, 0});  // under the drag threshold
    Move(kIn + Vector2{20, 0});
    Move(kIn + Vector2{40, 10});
    Move(kIn + Vector2{60, 20});
    Release(kIn + Vector2{60, 20});
    EXPECT_EQ(phases, (std::vector<int>{0, 1, 1, 1, 2}));
    EXPECT_EQ(positions[1], (kIn + Vector2{20, 0}));
    EXPECT_EQ(positions[3], (kIn + Vector2{60, 20}));

    // A subclass of the drag base gets the same events through its virtual operations.
    auto counter = HitBox("Counter", {400, 100, 100, 100})->AddComponent<DragCounter>();
    Press({450, 150});
    Move({480, 150});
    Move({490, 150});
    Release({490, 150});
    EXPECT_EQ(counter->log, (std::vector<std::string>{"begin", "drag", "drag", "end"}));

    // Without a callback the drag goes nowhere; destroying the forwarder clears it.
    drag->mAction = nullptr;
    // A whole gesture runs against the null callback; an error logged on the way would fail the
    // count in TearDown.
    Press(kIn);
    Move(kIn + Vector2{30, 0});
    Release(kIn + Vector2{30, 0});
    // A callback is set again so that the destruction has something to clear; with the null one
    // the last check would prove nothing.
    drag->mAction = [](PointerEventData&, int) {};
    Destroy(drag);
    Frame();
    EXPECT_FALSE(drag->mAction);
}

TEST_F(ForwardersTest, PointerHandersForwardDownAndUp) {
    auto go = HitBox("Pointer", kBox);
    auto down = go->AddComponent<PointerDownHander>();
    auto up = go->AddComponent<PointerUpHander>();
    std::vector<std::string> log;
    Press(kIn);  // no callbacks yet: nothing happens
    Release(kIn);
    down->mAction = [&](PointerEventData& e) {
        EXPECT_EQ(&e, Pointer());
        log.push_back("down");
    };
    up->mAction = [&](PointerEventData& e) {
        EXPECT_EQ(&e, Pointer());
        log.push_back("up");
    };
    Press(kIn);
    // This point is far outside kBox, yet the release still has to reach the callback.
    Release({900, 600});  // the press's object gets the release wherever it happens
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up"}));

    DestroyImmediate(down);
    DestroyImmediate(up);
    EXPECT_FALSE(down->mAction);
    EXPECT_FALSE(up->mAction);
}

// Both objects carry the same recorders under their own names, so the prefix in the log tells
// which of the two was hit.
TEST_F(ForwardersTest, IgnoreRayCastPassesTheHitToTheElementBehind) {
    auto back = HitBox("Back", {0, 0, 600, 400});
    auto front = HitBox("Front", kBox);  // a later sibling: on top
    std::vector<std::string> log;
    auto record = [&](const Ref<SceneObject>& go) {
        // The name is captured by value because the recorders run long after this lambda has
        // returned; the log is captured by reference and outlives the input below.
        go->AddComponent<PointerDownHander>()->mAction = [&log, name = go->GetName()](PointerEventData&) {
            log.push_back(name + ":down");
        };
        go->AddComponent<DragHander>()->mAction = [&log, name = go->GetName()](PointerEventData&, int phase) {
            log.push_back(name + ":drag" + std::to_string(phase));
        };
        auto button = go->AddComponent<ButtonBase>();
        button->OnClickEvent.AddListener([&log, name = go->GetName()] { log.push_back(name + ":click"); });
    };
    record(back);
    record(front);
    auto filter = front->AddComponent<IgnoreRayCast>();
    Tap(kIn);
    Press(kIn);
    Move(kIn + Vector2{20, 0});
    Release(kIn + Vector2{20, 0});
    // The click comes before the drag's end, and a move of 20 units does not cancel it.
    EXPECT_EQ(log, (std::vector<std::string>{"Back:down", "Back:click", "Back:down", "Back:drag0", "Back:drag1",
                                             "Back:click", "Back:drag2"}));
    // Filters apply only while enabled.
    log.clear();
    filter->SetEnabled(false);
    Tap(kIn);
    EXPECT_EQ(log, (std::vector<std::string>{"Front:down", "Front:click"}));
}

TEST_F(ForwardersTest, ButtonExtForwardsButtonBaseClicksUntilDestroyed) {
    auto go = HitBox("Button", kBox);
    auto button = go->AddComponent<ButtonBase>();
    auto ext = go->AddComponent<ButtonExt>();
    Frame();  // first frame: ButtonExt listens
    Tap(kIn);  // no callback: nothing
    int clicks = 0;
    ext->onClick = [&] { ++clicks; };
    Tap(kIn);
    EXPECT_EQ(clicks, 1);
    // The engine's own click event is not the button's click.
    Press(kIn);
    // The pointer moved 40 units but is still inside the box. ButtonBase drops the click at this
    // distance, and the count stays at 1.
    Release(kIn + Vector2{40, 0});
    EXPECT_EQ(clicks, 1);

    Destroy(ext);
    Frame();
    EXPECT_FALSE(ext->onClick);
    // The listener it left on the button stays and calls nothing.
    EXPECT_EQ(button->OnClickEvent.GetRuntimeListenerCount(), 1u);
    Tap(kIn);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ForwardersTest, ButtonExt2AndDragSliderForwardTheirStandardPartners) {
    auto buttonGo = HitBox("Button", kBox);
    buttonGo->AddComponent<Button>();
    auto ext2 = buttonGo->AddComponent<ButtonExt2>();
    int clicks = 0;
    ext2->onClick = [&] { ++clicks; };

    // A slider over screen x 400..600; its value follows the pointer.
    auto sliderGo = HitBox("Slider", {400, 100, 200, 40});
    auto slider = sliderGo->AddComponent<Slider>();
    slider->SetHandleRect(Element("Handle", {0, 0, 20, 40}, sliderGo)->GetComponent<RectTransform>());
    auto dragSlider = sliderGo->AddComponent<DragSlider>();
    int changes = 0, actions = 0;
    slider->onValueChanged().AddListener([&](float) { ++changes; });
    dragSlider->mAction = [&] { ++actions; };
    // Both forwarders hook up to their partners in this frame; input sent earlier would not be
    // counted.
    Frame();

    Tap(kIn);
    EXPECT_EQ(clicks, 1);

    // The press at 450 sets a first value, 500 a second and 550 a third, which gives three
    // changes. The end lies 150 of 200 units along, so about 0.75.
    Press({450, 120});
    Move({500, 120});
    Move({500, 130});  // same x: no new value
    Move({550, 125});
    Release({550, 125});
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(actions, changes) << "one call per value change";
    EXPECT_NEAR(slider->value(), 0.75f, 0.06f);

    Destroy(ext2);
    Destroy(dragSlider);
    Frame();
    EXPECT_FALSE(ext2->onClick);
    EXPECT_FALSE(dragSlider->mAction);
    Tap(kIn);
    // This tap lands a tenth of the way along and would move the slider, but the destroyed
    // forwarder must not report it.
    Tap({420, 120});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(actions, 3);
}

TEST_F(ForwardersTest, ForwarderWithoutItsPartnerFailsItsFirstFrameOnly) {
    auto lonely = HitBox("Lonely", kBox);
    auto ext = lonely->AddComponent<ButtonExt>();
    auto ext2 = lonely->AddComponent<ButtonExt2>();
    auto dragSlider = lonely->AddComponent<DragSlider>();
    Frame();
    // One error for each of the three forwarders. As TearDown wants exactly three, the frames that
    // follow must not repeat them.
    expectedErrors = 3;
    EXPECT_TRUE(console.Contains("NullReferenceException: ButtonExt needs a ButtonBase on the same object"));
    EXPECT_TRUE(console.Contains("NullReferenceException: ButtonExt2 needs a Button on the same object"));
    EXPECT_TRUE(console.Contains("NullReferenceException: DragSlider needs a Slider on the same object"));
    // A later partner is not picked up: the listening happens on the first frame only.
    auto button = lonely->AddComponent<ButtonBase>();
    int clicks = 0;
    ext->onClick = [&] { ++clicks; };
    Tap(kIn);
    EXPECT_EQ(clicks, 0);

    // SetActiveSafe shows and hides the forwarder's own object.
    ext->SetActiveSafe(false);
    EXPECT_FALSE(lonely->activeSelf());
    ext2->SetActiveSafe(true);
    EXPECT_TRUE(lonely->activeSelf());
    dragSlider->SetActiveSafe(false);
    EXPECT_FALSE(lonely->activeSelf());
}

TEST_F(ForwardersTest, ToggleExtForwardsValueChangesAndKeepsItsCallback) {
    // The object starts inactive, so the graphic and the state are in place before the toggle's
    // first frame runs.
    auto go = HitBox("Toggle", kBox, {}, false);
    auto toggle = go->AddComponent<ToggleExt>();
    auto check = HitBox("Check", {10, 10, 30, 30}, go)->GetComponent<Image>();
    toggle->SetGraphic(check);
    toggle->SetIsOnWithoutNotify(false);
    check->SetEnabled(true);  // left shown, as a scene may leave it: the first frame hides it
    go->SetActive(true);
    Frame();
    EXPECT_FALSE(check->enabled()) << "the toggle's own first-frame work ran";
    Tap(kIn);  // no callback: only the toggle changes
    EXPECT_TRUE(toggle->isOn());

    std::vector<bool> values;
    toggle->OnValueChange = [&](bool on) { values.push_back(on); };
    Tap(kIn);
    Tap(kIn);
    // The tap before the callback was set left the toggle on, so these two switch it off and on
    // again.
    EXPECT_EQ(values, (std::vector<bool>{false, true}));
    EXPECT_TRUE(check->enabled());

    DestroyImmediate(toggle);
    // Unlike the other forwarders in these tests, this one does not clear its callback when
    // destroyed.
    EXPECT_TRUE(toggle->OnValueChange) << "the toggle forwarder keeps its callback";
}
