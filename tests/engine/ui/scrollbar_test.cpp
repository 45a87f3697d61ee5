/*
 * Drives a Scrollbar through its setters and through pointer events, and compares the handle's
 * anchors, the value and the values sent to a listener. The fixture builds a bar, a sliding area
 * and a handle a quarter of the bar long. It adds the listener after the bar's set-up calls, so
 * that only a test's own changes are recorded. Pointer events go straight to the event system,
 * with no frames run between them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "UiTestSupport.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Scrollbar.h"

using namespace engine;
using namespace engine::ui;

namespace {

// A bar of 20x400 at screen (100, 100) with a sliding area that fills it and a handle in it.
class ScrollbarTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        auto canvas = MakeCanvas();
        auto barRect = MakeElement(canvas->sceneObject(), "Bar", {{0, 0}, {0, 0}, {0, 0}, {20, 400}, {100, 100}});
        barRect->sceneObject()->AddComponent<Image>();
        auto area = MakeElement(barRect->sceneObject(), "Area", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
        handle = MakeElement(area->sceneObject(), "Handle", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
        handle->sceneObject()->AddComponent<Image>();
        bar = barRect->sceneObject()->AddComponent<Scrollbar>();
        bar->SetDirection(Scrollbar::Direction::BottomToTop);
        bar->SetHandleRect(handle);
        bar->SetSize(0.25f);
        bar->onValueChanged().AddListener([this](float v) { sent.push_back(v); });
        events = SceneObject::Create("Events")->AddComponent<EventSystem>();
    }
    void Pointer(PointerInputEvent::Kind kind, Vector2 p) { events->ProcessEvent({kind, kMouseLeft, p, {}}); }

    Ref<Scrollbar> bar;
    Ref<RectTransform> handle;
    Ref<EventSystem> events;
    std::vector<float> sent;
};

}  // namespace

TEST_F(ScrollbarTest, ValueAndSizePlaceTheHandleAlongTheBarInEveryDirection) {
    struct Case {
        Scrollbar::Direction direction;
        float value;
        Vector2 anchorMin, anchorMax;
    };
    // The handle covers 0.25 of the area and the value moves it over the remaining 0.75:
    // LeftToRight at 0.5 starts at 0.5 * 0.75 = 0.375 and ends at 0.625. Across the bar it spans
    // 0..1. These fractions are exact in binary, so the checks can compare for equality.
    const Case cases[] = {
        {Scrollbar::Direction::BottomToTop, 0, {0, 0}, {1, 0.25f}},
        {Scrollbar::Direction::BottomToTop, 1, {0, 0.75f}, {1, 1}},
        {Scrollbar::Direction::TopToBottom, 0, {0, 0.75f}, {1, 1}},
        {Scrollbar::Direction::LeftToRight, 0.5f, {0.375f, 0}, {0.625f, 1}},
        {Scrollbar::Direction::RightToLeft, 1, {0, 0}, {0.25f, 1}},
    };
    for (const Case& c : cases) {
        bar->SetDirection(c.direction);
        bar->SetValueWithoutNotify(c.value);
        EXPECT_EQ(handle->anchorMin().x, c.anchorMin.x) << static_cast<int>(c.direction) << " " << c.value;
        EXPECT_EQ(handle->anchorMin().y, c.anchorMin.y) << static_cast<int>(c.direction) << " " << c.value;
        EXPECT_EQ(handle->anchorMax().x, c.anchorMax.x) << static_cast<int>(c.direction) << " " << c.value;
        EXPECT_EQ(handle->anchorMax().y, c.anchorMax.y) << static_cast<int>(c.direction) << " " << c.value;
    }
    EXPECT_TRUE(sent.empty());
}

TEST_F(ScrollbarTest, ValuesAreClampedAndSteppedAndEachChangeIsSentOnce) {
    bar->SetValue(1.5f);
    bar->SetValue(1);
    bar->SetValue(-2);
    // 1.5 is clamped to 1 and sent, the second 1 changes nothing, and -2 is clamped to 0 and sent.
    EXPECT_EQ(sent, (std::vector<float>{1, 0}));
    bar->SetSize(3);
    EXPECT_EQ(bar->size(), 1);
    sent.clear();
    // Five steps give the values 0, 0.25, 0.5, 0.75 and 1. 0.35 * 4 = 1.4 rounds to step 1, 0.4 *
    // 4 = 1.6 to step 2.
    bar->SetNumberOfSteps(5);
    bar->SetValue(0.3f);   // rounds to 0.25
    bar->SetValue(0.35f);  // still 0.25: no change
    bar->SetValue(0.4f);   // 0.5
    EXPECT_EQ(sent, (std::vector<float>{0.25f, 0.5f}));
    EXPECT_EQ(bar->value(), 0.5f);
}

TEST_F(ScrollbarTest, DraggingTheHandleFollowsThePointerAndPressingBesideItPages) {
    // value 0: the handle covers y 100..200; it can travel 300 pixels.
    Pointer(PointerInputEvent::Kind::Press, {110, 150});
    // 75 of 300 pixels gives 0.25; the next move, 150 pixels in all, gives 0.5. The first value
    // sent must be 0.25, so the press itself may not send another one.
    Pointer(PointerInputEvent::Kind::Move, {110, 225});
    Pointer(PointerInputEvent::Kind::Move, {110, 300});
    Pointer(PointerInputEvent::Kind::Release, {110, 300});
    ASSERT_FALSE(sent.empty());
    EXPECT_NEAR(bar->value(), 0.5f, 1e-5f);
    EXPECT_NEAR(sent.front(), 0.25f, 1e-5f);

    Pointer(PointerInputEvent::Kind::Press, {110, 480});  // above the handle (y 250..350)
    // A page is the handle's size, 0.25. The handle now covers y 325..425, still below the
    // pointer, yet one press moves it by one page only.
    Pointer(PointerInputEvent::Kind::Release, {110, 480});
    EXPECT_NEAR(bar->value(), 0.75f, 1e-5f);
    Pointer(PointerInputEvent::Kind::Press, {110, 120});  // below it
    Pointer(PointerInputEvent::Kind::Release, {110, 120});
    EXPECT_NEAR(bar->value(), 0.5f, 1e-5f);

    bar->SetInteractable(false);
    Pointer(PointerInputEvent::Kind::Press, {110, 480});
    Pointer(PointerInputEvent::Kind::Release, {110, 480});
    EXPECT_NEAR(bar->value(), 0.5f, 1e-5f);
}
