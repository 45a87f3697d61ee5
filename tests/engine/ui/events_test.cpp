#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/core/Console.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

using namespace engine;
using namespace engine::ui;
using uitest::Layout;

namespace {

std::vector<std::string> gLog;

// Logs the pointer events it receives as "<object>:<event>": everything but clicks.
class Recorder : public GameComponent,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IInitializePotentialDragHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler,
                 public IScrollHandler {
public:
    void Log(const char* what) { gLog.push_back(sceneObject()->GetName() + ":" + what); }
    void OnPointerDown(PointerEventData&) override { Log("down"); }
    void OnPointerUp(PointerEventData&) override { Log("up"); }
    void OnInitializePotentialDrag(PointerEventData&) override { Log("potential"); }
    void OnBeginDrag(PointerEventData&) override { Log("begin"); }
    void OnDrag(PointerEventData& e) override {
        Log("drag");
        lastDelta = e.delta;
        lastPress = e.pressPosition;
    }
    void OnEndDrag(PointerEventData&) override { Log("end"); }
    void OnScroll(PointerEventData& e) override {
        Log("scroll");
        lastDelta = e.scrollDelta;
    }
    Vector2 lastDelta, lastPress;
};

// Only pointer down and click: a press target that does not drag.
class Clicker : public GameComponent, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
public:
    void OnPointerDown(PointerEventData&) override { gLog.push_back(sceneObject()->GetName() + ":down"); }
    void OnPointerUp(PointerEventData&) override { gLog.push_back(sceneObject()->GetName() + ":up"); }
    void OnPointerClick(PointerEventData&) override { gLog.push_back(sceneObject()->GetName() + ":click"); }
};

class Refuser : public Component, public ICanvasRaycastFilter {
public:
    bool IsRaycastLocationValid(Vector2, const Ref<Camera>&) override { return false; }
};

class Thrower : public GameComponent, public IPointerDownHandler {
public:
    void OnPointerDown(PointerEventData&) override { throw InvalidOperationException("handler failed"); }
};

// Turns a scene object off from inside a handler, as a button that closes the screen it is on.
class SwitchOff : public GameComponent, public IPointerClickHandler, public IBeginDragHandler, public IDragHandler {
public:
    void OnPointerClick(PointerEventData&) override { target->SetActive(false); }
    void OnBeginDrag(PointerEventData&) override { target->SetActive(false); }
    void OnDrag(PointerEventData&) override {}
    Ref<SceneObject> target;
};

PointerInputEvent Ev(PointerInputEvent::Kind kind, Vector2 p, int pointer = kMouseLeft) { return {kind, pointer, p, {}}; }
constexpr auto kPress = PointerInputEvent::Kind::Press;
constexpr auto kMove = PointerInputEvent::Kind::Move;
constexpr auto kRelease = PointerInputEvent::Kind::Release;

class EventsTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        gLog.clear();
        canvas = MakeCanvas();
        events = SceneObject::Create("EventSystem")->AddComponent<EventSystem>();
    }
    // An image at screen rectangle (x, y, w, h) on `parent` (the canvas by default).
    Ref<Image> Box(const std::string& name, Rect r, Ref<SceneObject> parent = {}) {
        auto rt = MakeElement(parent ? parent : canvas->sceneObject(), name,
                              {{0, 0}, {0, 0}, {0, 0}, r.size(), r.position()});
        return rt->sceneObject()->AddComponent<Image>();
    }
    std::string Top(Vector2 p) {
        RaycastResult hit;
        return events->Raycast(p, hit) ? hit.sceneObject->GetName() : "-";
    }
    Ref<Canvas> canvas;
    Ref<EventSystem> events;
};

}  // namespace

TEST_F(EventsTest, TopmostWinsFiltersPassHitsOnInactiveNeitherDrawnNorHit) {
    auto back = Box("Back", {0, 0, 400, 400});
    auto front = Box("Front", {100, 100, 100, 100});
    auto frontChild = Box("FrontChild", {50, 50, 100, 100}, front->sceneObject());  // children draw over parents
    auto later = Box("Later", {180, 180, 10, 10});  // a later sibling is over the earlier one's children
    Canvas::ForceUpdateCanvases();
    EXPECT_LT(back->depth(), front->depth());
    EXPECT_LT(front->depth(), frontChild->depth());
    EXPECT_LT(frontChild->depth(), later->depth());

    EXPECT_EQ(Top({50, 50}), "Back");
    EXPECT_EQ(Top({120, 120}), "Front");
    EXPECT_EQ(Top({160, 160}), "FrontChild");
    EXPECT_EQ(Top({185, 185}), "Later");
    EXPECT_EQ(Top({500, 500}), "-");
    std::vector<RaycastResult> all;
    events->RaycastAll({185, 185}, all);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[3].sceneObject->GetName(), "Back");

    // A filter on a parent refuses hits on its children too; what lies behind gets them.
    front->sceneObject()->AddComponent<Refuser>();
    EXPECT_EQ(Top({160, 160}), "Back");
    EXPECT_EQ(Top({120, 120}), "Back");

    later->SetRaycastTarget(false);
    EXPECT_EQ(Top({185, 185}), "Back");
    back->SetEnabled(false);
    EXPECT_EQ(Top({50, 50}), "-");
    EXPECT_EQ(back->depth(), -1);  // a disabled graphic is not drawn either

    auto pageRoot = MakeElement(canvas->sceneObject(), "Page", {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}});
    auto onPage = Box("OnPage", {600, 100, 50, 50}, pageRoot->sceneObject());
    EXPECT_EQ(Top({610, 110}), "OnPage");
    pageRoot->sceneObject()->SetActive(false);
    EXPECT_EQ(Top({610, 110}), "-");
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(onPage->depth(), -1);
}

TEST_F(EventsTest, CanvasSortingOrderAndOverrideSortingDecideWhatIsOnTop) {
    Box("Low", {0, 0, 100, 100});
    auto high = MakeCanvas("High");
    high->SetSortingOrder(5);
    auto rt = MakeElement(high->sceneObject(), "HighBox", {{0, 0}, {0, 0}, {0, 0}, {50, 50}, {0, 0}});
    rt->sceneObject()->AddComponent<Image>();
    EXPECT_EQ(Top({10, 10}), "HighBox");  // created later but sorted above either way

    // A nested canvas that overrides sorting rises above the root canvas of order 5.
    auto nestedRt = MakeElement(canvas->sceneObject(), "Popup", {{0, 0}, {0, 0}, {0, 0}, {30, 30}, {0, 0}});
    auto nested = nestedRt->sceneObject()->AddComponent<Canvas>();
    nestedRt->sceneObject()->AddComponent<Image>();
    EXPECT_EQ(Top({10, 10}), "HighBox");
    nested->SetOverrideSorting(true);
    nested->SetSortingOrder(10);
    EXPECT_EQ(Top({10, 10}), "Popup");
    high->SetSortingOrder(20);
    EXPECT_EQ(Top({10, 10}), "HighBox");
}

TEST_F(EventsTest, PressDragReleaseSendsPotentialBeginDragEndAndNoClick) {
    auto target = Box("Target", {100, 100, 200, 200});
    auto rec = target->sceneObject()->AddComponent<Recorder>();
    events->ProcessEvent(Ev(kPress, {150, 150}));
    events->ProcessEvent(Ev(kMove, {155, 150}));  // within the 10-pixel threshold: no drag yet
    EXPECT_EQ(gLog, (std::vector<std::string>{"Target:down", "Target:potential"}));
    events->ProcessEvent(Ev(kMove, {160, 150}));  // exactly 10 pixels: the drag begins
    events->ProcessEvent(Ev(kMove, {170, 155}));
    EXPECT_EQ(rec->lastDelta.x, 10);
    EXPECT_EQ(rec->lastDelta.y, 5);
    EXPECT_EQ(rec->lastPress.x, 150);
    events->ProcessEvent(Ev(kRelease, {170, 155}));
    EXPECT_EQ(gLog, (std::vector<std::string>{"Target:down", "Target:potential", "Target:begin", "Target:drag",
                                              "Target:drag", "Target:up", "Target:end"}));
    const PointerEventData* data = events->GetPointerEventData(kMouseLeft);
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(data->dragging);
    EXPECT_FALSE(data->pointerDrag);
    EXPECT_EQ(data->pressPosition.x, 150);
}

TEST_F(EventsTest, ReleaseWithinThresholdClicksAndADragStealsThePressFromAChild) {
    auto target = Box("Target", {100, 100, 200, 200});
    target->sceneObject()->AddComponent<Recorder>();
    target->sceneObject()->AddComponent<Clicker>();
    events->ProcessEvent(Ev(kPress, {150, 150}));
    events->ProcessEvent(Ev(kMove, {157, 150}));
    events->ProcessEvent(Ev(kRelease, {157, 150}));
    EXPECT_EQ(gLog, (std::vector<std::string>{"Target:down", "Target:down", "Target:potential", "Target:up",
                                              "Target:up", "Target:click"}));

    // A finger lifted outside the pressed object: up, but no click (and no drag: a release is
    // not a move).
    gLog.clear();
    events->ProcessEvent(Ev(kPress, {150, 150}, 0));
    events->ProcessEvent(Ev(kRelease, {900, 600}, 0));
    EXPECT_EQ(gLog, (std::vector<std::string>{"Target:down", "Target:down", "Target:potential", "Target:up",
                                              "Target:up"}));
    EXPECT_EQ(events->GetPointerEventData(0), nullptr);  // a lifted finger is forgotten

    // A clicker inside a draggable list: the press goes to the child, the drag to the parent,
    // and once the drag begins the child gets its pointer-up and can no longer click.
    gLog.clear();
    auto item = Box("Item", {20, 20, 50, 50}, target->sceneObject());
    item->sceneObject()->AddComponent<Clicker>();
    events->ProcessEvent(Ev(kPress, {130, 130}));
    events->ProcessEvent(Ev(kMove, {130, 150}));
    events->ProcessEvent(Ev(kRelease, {130, 150}));
    EXPECT_EQ(gLog, (std::vector<std::string>{"Item:down", "Target:potential", "Target:begin", "Item:up",
                                              "Target:drag", "Target:end"}));
}

TEST_F(EventsTest, AHandlerThatTurnsTheEventSystemOffEndsThePointerItWasHandling) {
    auto box = Box("Close", {0, 0, 100, 100});
    box->sceneObject()->AddComponent<SwitchOff>()->target = events->sceneObject();
    // Off from a click, then from a begin-drag: the pointer's record, in use by the event that
    // turned the system off, is forgotten once that event is done.
    for (const Vector2 to : {Vector2{50, 50}, Vector2{80, 50}}) {
        events->sceneObject()->SetActive(true);
        events->ProcessEvent(Ev(kPress, {50, 50}));
        events->ProcessEvent(Ev(to == Vector2{50, 50} ? kRelease : kMove, to));
        EXPECT_FALSE(events->isActiveAndEnabled());
        EXPECT_EQ(events->GetPointerEventData(kMouseLeft), nullptr);
    }
}

TEST_F(EventsTest, ScrollBubblesUpAndHandlerErrorsAreReported) {
    auto list = Box("List", {0, 0, 300, 300});
    auto rec = list->sceneObject()->AddComponent<Recorder>();
    auto row = Box("Row", {0, 0, 300, 30}, list->sceneObject());
    events->ProcessEvent({PointerInputEvent::Kind::Scroll, kMouseLeft, {10, 10}, {0, -2}});
    EXPECT_EQ(gLog, (std::vector<std::string>{"List:scroll"}));
    EXPECT_EQ(rec->lastDelta.y, -2);

    gLog.clear();
    row->sceneObject()->AddComponent<Thrower>();
    row->sceneObject()->AddComponent<Clicker>();
    ScopedConsoleCapture capture;
    events->ProcessEvent(Ev(kPress, {10, 10}));
    EXPECT_TRUE(capture.Contains(LogType::Error, "handler failed"));
    EXPECT_EQ(gLog, (std::vector<std::string>{"Row:down", "List:potential"}));  // the next component still ran
}

TEST_F(EventsTest, ScriptedInputDrivesTheEventSystemInFrames) {
    auto button = Box("Ok", {100, 100, 100, 40})->sceneObject()->AddComponent<Button>();
    int clicks = 0;
    button->onClick().AddListener([&] { ++clicks; });
    auto script = ScriptedInput::FromJson(
        R"([{"frame": 1, "press": [120, 110]}, {"frame": 2, "move": [125, 112]}, {"frame": 3, "release": [125, 112]},
            {"frame": 4, "press": [120, 110], "pointer": 0}, {"frame": 4, "release": [400, 400], "pointer": 0}])");
    events->AddInputSource(script);
    Frame();
    Frame();
    EXPECT_EQ(clicks, 0);
    Frame();
    Frame();
    EXPECT_EQ(clicks, 1);  // the release on frame 3
    Frame();
    EXPECT_EQ(clicks, 1);  // released elsewhere
    EXPECT_TRUE(script->finished());
    EXPECT_THROW(ScriptedInput::FromJson(R"([{"frame": 1, "jump": [1, 2]}])"), ArgumentException);
    EXPECT_THROW(ScriptedInput::FromJson(R"([{"press": [1, 2]}])"), ArgumentException);
}

namespace {
bool gGraphicShownBeforeSubclassStart = false;
class ToggleForwarder : public Toggle {
protected:
    void Start() override {
        Toggle::Start();
        gGraphicShownBeforeSubclassStart = graphic() && !graphic()->enabled();
        onValueChanged().AddListener([this](bool on) { values.push_back(on); });
    }

public:
    std::vector<bool> values;
};
}  // namespace

TEST_F(EventsTest, ControlsTakeClicksAndDrags) {
    auto toggleBox = Box("Toggle", {0, 0, 40, 40});
    auto check = Box("Check", {5, 5, 30, 30}, toggleBox->sceneObject());
    auto toggle = toggleBox->sceneObject()->AddComponent<ToggleForwarder>();
    toggle->SetIsOnWithoutNotify(false);
    toggle->SetGraphic(check);
    Frame();  // first frame: Toggle::Start ran before the subclass's own start work
    EXPECT_TRUE(gGraphicShownBeforeSubclassStart);
    events->ProcessEvent(Ev(kPress, {20, 20}));
    events->ProcessEvent(Ev(kRelease, {20, 20}));
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(check->enabled());
    EXPECT_EQ(toggle->values, (std::vector<bool>{true}));

    // A slider 200 wide at x 100..300: pressing at 150 gives 0.25, dragging to 250 gives 0.75.
    auto sliderBox = Box("Slider", {100, 200, 200, 20});
    auto fill = MakeElement(sliderBox->sceneObject(), "Fill", {{0, 0}, {0, 1}, {.5f, .5f}, {0, 0}, {0, 0}});
    auto slider = sliderBox->sceneObject()->AddComponent<Slider>();
    slider->SetFillRect(fill);
    std::vector<float> values;
    slider->onValueChanged().AddListener([&](float v) { values.push_back(v); });
    events->ProcessEvent(Ev(kPress, {150, 210}));
    events->ProcessEvent(Ev(kMove, {250, 210}));
    events->ProcessEvent(Ev(kRelease, {250, 210}));
    ASSERT_EQ(values.size(), 2u);
    EXPECT_NEAR(values[0], 0.25f, 1e-5f);
    EXPECT_NEAR(values[1], 0.75f, 1e-5f);
    EXPECT_NEAR(fill->anchorMax().x, 0.75f, 1e-5f);
    EXPECT_NEAR(fill->GetWorldCorners()[2].x, 250, 1e-3f);
    slider->SetWholeNumbers(true);  // 0.75 rounds to 1
    EXPECT_EQ(slider->value(), 1);
    EXPECT_EQ(values.back(), 1);
    // Not a number (a ratio of zeros) is no value: nothing changes and nothing is sent.
    slider->SetValue(std::nanf(""));
    slider->SetNormalizedValue(std::nanf(""));
    EXPECT_EQ(slider->value(), 1);
    EXPECT_EQ(values.size(), 3u);
    EXPECT_EQ(fill->anchorMax().x, 1);

    // A button that is not interactable does not click.
    auto button = Box("Button", {400, 0, 50, 50})->sceneObject()->AddComponent<Button>();
    int clicks = 0;
    button->onClick().AddListener([&] { ++clicks; });
    button->SetInteractable(false);
    events->ProcessEvent(Ev(kPress, {410, 10}));
    events->ProcessEvent(Ev(kRelease, {410, 10}));
    EXPECT_EQ(clicks, 0);
}
