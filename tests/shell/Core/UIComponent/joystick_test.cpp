#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Core/UIComponent/Joystick.h"
#include "UiComponentTest.h"

using namespace engine;
using namespace engine::ui;

namespace {

// The touch area covers the screen rectangle (0, 0)-(600, 400) with its pivot on its left edge,
// so its local points are (screen x, screen y - 200). The joystick is anchored at the area's
// centre; its transparent image is large enough to take presses anywhere in the area.
class JoystickTest : public uicomp::UiComponentTest {
protected:
    void SetUp() override {
        UiComponentTest::SetUp();
        auto area = Element("TouchArea", {0, 0, 600, 400});
        areaRect = area->GetComponent<RectTransform>();
        areaRect->SetPivot({0, 0.5f});
        areaRect->SetAnchoredPosition({0, 200});

        auto go = SceneObject::Create("Joystick");
        go->SetActive(false);
        auto rt = go->AddComponent<RectTransform>();
        rt->SetParent(area->transform(), false);
        rt->SetSizeDelta({1200, 800});
        rt->SetAnchoredPosition(kRest);
        go->AddComponent<Image>()->SetColor(Color::clear());
        back = Child(go, "Back", {200, 200}, {});
        knob = Child(go, "Knob", {80, 80}, kKnobRest);
        joystick = go->AddComponent<Joystick>();
        joystick->mHander = knob;
        joystick->mBack = back;
        go->SetActive(true);
        joystickRect = rt;
        Frame();
    }
    static Ref<RectTransform> Child(const Ref<SceneObject>& parent, const char* name, Vector2 size, Vector2 at) {
        auto rt = SceneObject::Create(name)->AddComponent<RectTransform>();
        rt->SetParent(parent->transform(), false);
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(at);
        return rt;
    }
    void Track() {
        joystick->mDragAction = [this](Vector2 d) { reported.push_back(d); };
        joystick->mPointUpAction = [this] { ++releases; };
    }

    static constexpr Vector2 kRest{-150, -50};
    static constexpr Vector2 kKnobRest{4, 6};
    // Half the diagonal of the 200 x 200 base, less 15.
    const float radius = 0.5f * std::sqrt(200.0f * 200.0f * 2) - 15;

    Ref<RectTransform> areaRect, joystickRect, back, knob;
    Ref<Joystick> joystick;
    std::vector<Vector2> reported;
    int releases = 0;
};

void ExpectNear(Vector2 actual, Vector2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
}

}  // namespace

TEST_F(JoystickTest, PressPlacesTheJoystickAndDragsAreClampedToTheRadius) {
    EXPECT_NEAR(radius, 126.4214f, 1e-3);
    Track();
    const Vector2 press{300, 250};  // local (300, 50)
    Press(press);
    // Anchored position = press point + (-0.5 x area width, 0): the joystick's centre is under
    // the pointer.
    ExpectNear(joystickRect->anchoredPosition(), {0, 50}, "joystick at the press point");
    ExpectNear(Vector2{joystickRect->localPosition().x, joystickRect->localPosition().y}, {300, 50}, "local point");
    EXPECT_TRUE(reported.empty());

    const struct {
        Vector2 pointer;
        Vector2 offset;
        const char* what;
    } drags[] = {
        {press + Vector2{300, 0}, {radius, 0}, "300 right: clamped"},
        {press + Vector2{50, 0}, {50, 0}, "50 right"},
        {press + Vector2{0, -126}, {0, -126}, "126 down: inside"},
        {press + Vector2{-90, 90}, Vector2{-1, 1} * (radius / std::sqrt(2.0f)), "diagonal beyond the radius"},
        {press, {0, 0}, "back onto the press point"},
    };
    for (const auto& d : drags) {
        Move(d.pointer);
        ASSERT_FALSE(reported.empty()) << d.what;
        ExpectNear(reported.back(), d.offset, d.what);
        ExpectNear(knob->anchoredPosition(), kKnobRest + d.offset, d.what);
    }
    EXPECT_EQ(reported.size(), std::size(drags)) << "one report per drag event";
    EXPECT_NEAR(reported.front().magnitude(), radius, 1e-4);

    Move(press + Vector2{-200, -200});
    Release(press + Vector2{-200, -200});
    ExpectNear(joystickRect->anchoredPosition(), kRest, "joystick back at rest");
    ExpectNear(knob->anchoredPosition(), kKnobRest, "knob back at rest");
    EXPECT_EQ(releases, 1);
}

TEST_F(JoystickTest, WorksWithoutActionsAndIgnoresPointsItCannotConvert) {
    Press({100, 100});
    Move({400, 100});
    ExpectNear(knob->anchoredPosition(), kKnobRest + Vector2{radius, 0}, "no drag action set");
    Release({400, 100});
    ExpectNear(joystickRect->anchoredPosition(), kRest, "no release action set");
    ExpectNear(knob->anchoredPosition(), kKnobRest, "no release action set");

    // A touch area collapsed to zero scale has no local points: the drag is ignored, the
    // release is still handled.
    Track();
    Press({100, 100});
    Move({150, 100});
    ASSERT_EQ(reported.size(), 1u);
    areaRect->SetLocalScale({0, 0, 1});
    Move({200, 100});
    EXPECT_EQ(reported.size(), 1u);
    ExpectNear(knob->anchoredPosition(), kKnobRest + Vector2{50, 0}, "knob unmoved");
    Release({200, 100});
    EXPECT_EQ(releases, 1);
    ExpectNear(knob->anchoredPosition(), kKnobRest, "release handled");

    // Destroying the joystick clears its actions.
    Destroy(joystick->sceneObject());
    Frame();
    EXPECT_FALSE(joystick->mDragAction);
    EXPECT_FALSE(joystick->mPointUpAction);
}
