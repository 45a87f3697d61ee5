#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Core/UIComponent/ButtonMove.h"
#include "Core/UIComponent/ButtonScale.h"
#include "Core/UIComponent/ButtonScaleAlpha.h"
#include "UiComponentTest.h"
#include "engine/core/Time.h"
#include "engine/ui/SceneDescription.h"

using namespace engine;
using namespace engine::ui;

namespace {

constexpr Rect kButtonRect{100, 100, 200, 100};
constexpr Vector2 kPress{150, 150};

// Press: 1 -> 0.8, release: 0.8 -> 1, both eased over 0.25 s.
AnimationCurve DownCurve() { return AnimationCurve::EaseInOut(0, 1, 0.25f, 0.8f); }
AnimationCurve UpCurve() { return AnimationCurve::EaseInOut(0, 0.8f, 0.25f, 1); }

// Sees what the button has shown when the release reaches its object: components after the
// button get the pointer-up after it, inside the same release handling.
class ReleaseProbe : public GameComponent, public IPointerUpHandler {
public:
    void OnPointerUp(PointerEventData&) override {
        if (onUp) onUp();
    }
    std::function<void()> onUp;
};

class ButtonsTest : public uicomp::UiComponentTest {
protected:
    // A button of type B on a hit box with a child ControlRoot at local (5, 8); `setup` sets
    // fields before the button wakes, as a scene does.
    template <class B>
    Ref<B> MakeButton(const std::function<void(B&)>& setup = {}) {
        auto go = HitBox("Button", kButtonRect, {}, false);
        auto root = Element("Root", {5, 8, 50, 50}, go);
        auto button = go->AddComponent<B>();
        button->ControlRoot = root;
        if (setup) setup(*button);
        go->SetActive(true);
        button->OnClickEvent.AddListener([this] {
            ++clicks;
            // Non-null only while the event system is handling a release.
            const auto* p = Pointer();
            clickedInsideRelease = p && static_cast<bool>(p->pointerPress);
        });
        Frame();  // the first frame: Start
        return button;
    }
    static Vector3 ScaleOf(const Ref<ButtonBase>& b) { return b->ControlRoot->transform()->localScale(); }
    static Vector3 PositionOf(const Ref<ButtonBase>& b) { return b->ControlRoot->transform()->localPosition(); }

    int clicks = 0;
    bool clickedInsideRelease = false;
};

void ExpectScale(Vector3 actual, float factor, const std::string& what) {
    EXPECT_EQ(actual, Vector3::one() * factor) << what;
}

}  // namespace

TEST_F(ButtonsTest, ClickNeedsReleaseStrictlyWithinTolerance) {
    // A release that the button's own float arithmetic puts at squared distance exactly 1200.
    const Vector2 exactPress{400, 300}, exactRelease{434.409302f, 304};
    const float dx = exactRelease.x - exactPress.x, dy = exactRelease.y - exactPress.y;
    ASSERT_EQ(dx * dx + dy * dy, 1200.0f);

    struct Case {
        const char* name;
        Vector2 press, release;
        bool clicks;
    };
    const Case cases[] = {
        {"no movement", kPress, kPress, true},
        {"34 px right", kPress, kPress + Vector2{34, 0}, true},
        {"34 px down", kPress, kPress + Vector2{0, -34}, true},
        {"35 px right (1225)", kPress, kPress + Vector2{35, 0}, false},
        {"24 px diagonal (1152)", kPress, kPress + Vector2{24, 24}, true},
        {"25 px diagonal (1250)", kPress, kPress + Vector2{25, 25}, false},
        {"squared distance exactly 1200", exactPress, exactRelease, false},
        {"released far outside the button", kPress, {900, 600}, false},
    };
    auto button = MakeButton<ButtonBase>();
    // The exact case presses at (400, 300): the button must cover it.
    button->sceneObject()->GetComponent<RectTransform>()->SetSizeDelta({400, 300});
    for (const auto& c : cases) {
        clicks = 0;
        Press(c.press);
        Release(c.release);
        EXPECT_EQ(clicks, c.clicks ? 1 : 0) << c.name;
    }
}

TEST_F(ButtonsTest, ImmediateClickRunsInsideTheReleaseOnlyOnce) {
    auto button = MakeButton<ButtonScale>([](ButtonScale& b) {
        b.DownCure = DownCurve();
        b.UpCure = UpCurve();
    });
    Press(kPress);
    EXPECT_EQ(clicks, 0);
    Release(kPress);
    EXPECT_EQ(clicks, 1) << "the engine's own click event must not click again";
    EXPECT_TRUE(clickedInsideRelease);
    Frames(30);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonsTest, DelayedClickFiresAfterResponseTimeAndIgnoresPressesWhileWaiting) {
    auto button = MakeButton<ButtonScale>([](ButtonScale& b) {
        b.ClickImmediate = false;
        b.DownCure = DownCurve();
        b.UpCure = UpCurve();
    });
    // Frames of 0.1 s, which add up to ResponseTime (0.2 s) exactly.
    Press(kPress, 0.1f);
    Release(kPress, 0.1f);  // the wait starts; this frame's step adds 0.1 s
    EXPECT_EQ(clicks, 0);
    // A press during the wait is ignored entirely: the release animation goes on instead of a
    // press animation, and the press's release queues no second click.
    Press(kPress, 0.1f);  // 0.2 s accumulated after this frame
    ExpectScale(ScaleOf(button), UpCurve().Evaluate(0.2f), "the release animation goes on");
    EXPECT_EQ(clicks, 0);
    Release(kPress, 0.1f);  // the frame begins with 0.2 s: the click fires here
    EXPECT_EQ(clicks, 1);
    ExpectScale(ScaleOf(button), 1, "the ignored press's release does not restart the release animation");
    EXPECT_FALSE(clickedInsideRelease) << "a delayed click runs in the per-frame step";
    Frames(30, 0.1f);
    EXPECT_EQ(clicks, 1);

    // Once fired, a new press is accepted again.
    Press(kPress, 0.1f);
    Release(kPress, 0.1f);
    Frames(3, 0.1f);
    EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonsTest, TimeScaleZeroHoldsTheDelayedClickWhileAnimationsRun) {
    auto button = MakeButton<ButtonScale>([](ButtonScale& b) {
        b.ClickImmediate = false;
        b.DownCure = DownCurve();
        b.UpCure = UpCurve();
    });
    Time::SetTimeScale(0);
    Press(kPress, 0.1f);
    EXPECT_EQ(ScaleOf(button), Vector3::one() * DownCurve().Evaluate(0.1f));
    Frames(3, 0.1f);
    ExpectScale(ScaleOf(button), 0.8f, "the press animation ends in real time");
    Release(kPress, 0.1f);
    EXPECT_EQ(ScaleOf(button), Vector3::one() * UpCurve().Evaluate(0.1f));
    Frames(100, 0.1f);
    ExpectScale(ScaleOf(button), 1, "the release animation ends in real time");
    EXPECT_EQ(clicks, 0) << "game time stands still, so the delayed click waits";

    Time::SetTimeScale(1);
    Frames(3, 0.1f);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonsTest, ScaleFollowsTheCurvesAndEndsExactlyOnTheLastKey) {
    auto button = MakeButton<ButtonScale>([](ButtonScale& b) {
        b.DownCure = DownCurve();
        b.UpCure = UpCurve();
    });
    const AnimationCurve down = DownCurve(), up = UpCurve();
    // Steps of 0.1 s: 0.1, 0.2, then 0.3 is cut to the curve's length 0.25.
    Press(kPress, 0.1f);
    ExpectScale(ScaleOf(button), down.Evaluate(0.1f), "press frame");
    Frame(0.1f);
    ExpectScale(ScaleOf(button), down.Evaluate(0.2f), "press +0.2 s");
    Frame(0.1f);
    ExpectScale(ScaleOf(button), down.Evaluate(0.25f), "press end");
    ExpectScale(ScaleOf(button), 0.8f, "press end is the last key's value");
    Frames(5, 0.1f);
    ExpectScale(ScaleOf(button), 0.8f, "held after the end");

    Release(kPress, 0.1f);
    ExpectScale(ScaleOf(button), up.Evaluate(0.1f), "release frame");
    Frame(0.1f);
    Frame(0.1f);
    ExpectScale(ScaleOf(button), 1, "release end");
    EXPECT_EQ(clicks, 1);

    // A new press restarts from the press curve's first key, interrupting the release.
    Press(kPress, 0.1f);
    Release(kPress, 0.05f);
    Press(kPress, 0.05f);
    ExpectScale(ScaleOf(button), down.Evaluate(0.05f), "restarted press");
}

TEST_F(ButtonsTest, MoveFollowsTargetAndOriginAlongTheCurves) {
    auto button = MakeButton<ButtonMove>([](ButtonMove& b) {
        b.DownCure = AnimationCurve::Linear(0, 0, 0.2f, 1);
        b.UpCure = AnimationCurve::Linear(0, 0.5f, 0.2f, 1);
        b.DownTargetPos = {0, -20, 0};
    });
    const Vector3 origin{5, 8, 0};
    EXPECT_EQ(PositionOf(button), origin);
    const Vector3 target{0, -20, 0};
    Press(kPress, 0.1f);
    EXPECT_EQ(PositionOf(button), target * button->DownCure.Evaluate(0.1f));
    EXPECT_NEAR(PositionOf(button).y, -10, 1e-4);
    Frame(0.15f);
    EXPECT_EQ(PositionOf(button), target);
    Release(kPress, 0.1f);
    EXPECT_EQ(PositionOf(button), origin * button->UpCure.Evaluate(0.1f));
    EXPECT_NEAR(PositionOf(button).x, 5 * 0.75f, 1e-4);
    Frame(0.1f);
    EXPECT_EQ(PositionOf(button), origin);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonsTest, MoveRestsWhereTheSceneLaysItsRootOut) {
    // While a scene is built its canvas does not cover the screen yet; the face's rest position
    // is where it sits in the stretched button once the canvas does, when the button wakes.
    const auto description = nlohmann::json::parse(R"({"objects": [{"name": "Screen",
      "components": [{"component": "Canvas", "sortingOrder": 1}], "children": [
      {"name": "Button", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
       "components": [{"component": "Image"}, {"component": "ButtonMove", "ControlRoot": {"ref": "./Face"},
         "DownCure": [[0, 1], [0.1, 1]], "UpCure": [[0, 0.5], [0.1, 1]], "DownTargetPos": [0, -4, 0]}],
       "children": [{"name": "Face", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                               "sizeDelta": [50, 50], "anchoredPosition": [10, 10]}}]}]}]})");
    const auto roots = SceneReader().Build(description);
    ASSERT_EQ(roots.size(), 1u);
    const auto face = roots[0]->transform()->Find("Button")->Find("Face")->GetComponent<RectTransform>();
    Frame();
    const Vector3 laidOut{10 - 640, 10 - 360, 0};  // from the centre of the screen-sized button
    uitest::ExpectNear(face->localPosition(), {laidOut.x, laidOut.y}, "before the press");
    Tap({640, 360}, 0.05f);
    Frames(4, 0.05f);
    uitest::ExpectNear(face->localPosition(), {laidOut.x, laidOut.y}, "back at rest after the release");
    EXPECT_EQ(face->anchoredPosition(), (Vector2{10, 10}));
}

TEST_F(ButtonsTest, MissingRootOrShortCurveTurnsOffOnlyThatAnimation) {
    struct Case {
        const char* name;
        bool root;
        int downKeys, upKeys;
        bool pressAnimates, releaseAnimates;
    };
    const Case cases[] = {
        {"both curves", true, 2, 2, true, true},
        {"release curve of one key", true, 2, 1, true, false},
        {"press curve without keys", true, 0, 2, false, true},
        {"no ControlRoot", false, 2, 2, false, false},
    };
    auto curve = [](int keys, float from, float to) {
        if (keys == 0) return AnimationCurve();
        if (keys == 1) return AnimationCurve({Keyframe(0, from)});
        return AnimationCurve::Linear(0, from, 0.2f, to);
    };
    for (const auto& c : cases) {
        clicks = 0;
        auto button = MakeButton<ButtonScale>([&](ButtonScale& b) {
            b.DownCure = curve(c.downKeys, 1, 0.5f);
            b.UpCure = curve(c.upKeys, 2, 3);
        });
        const auto root = button->ControlRoot;
        if (!c.root) button->ControlRoot = {};
        Press(kPress, 0.1f);
        const Vector3 pressed = Vector3::one() * button->DownCure.Evaluate(0.1f);
        EXPECT_EQ(root->transform()->localScale(), c.pressAnimates ? pressed : Vector3::one()) << c.name;
        Frame(0.2f);
        const Vector3 held = root->transform()->localScale();
        EXPECT_EQ(held, c.pressAnimates ? Vector3::one() * 0.5f : Vector3::one()) << c.name;
        Release(kPress, 0.1f);
        const Vector3 released = Vector3::one() * button->UpCure.Evaluate(0.1f);
        EXPECT_EQ(root->transform()->localScale(), c.releaseAnimates ? released : held) << c.name;
        EXPECT_EQ(clicks, 1) << c.name << ": the click works without its animations";
        DestroyImmediate(button->sceneObject());
    }
}

TEST_F(ButtonsTest, DisablingRestoresRestPoseAndEnablingDropsThePendingClick) {
    auto scale = MakeButton<ButtonScale>([](ButtonScale& b) {
        b.ClickImmediate = false;
        b.DownCure = DownCurve();
        b.UpCure = UpCurve();
    });
    Press(kPress, 0.1f);
    ASSERT_NE(ScaleOf(scale), Vector3::one());
    scale->SetEnabled(false);
    EXPECT_EQ(ScaleOf(scale), Vector3::one());
    scale->SetEnabled(true);
    Frames(5, 0.1f);
    EXPECT_EQ(ScaleOf(scale), Vector3::one()) << "enabling drops the animation";

    // A pending delayed click survives the disable but not the enable.
    Press(kPress, 0.1f);
    Release(kPress, 0.1f);
    scale->SetEnabled(false);
    Frames(5, 0.1f);
    scale->SetEnabled(true);
    Frames(10, 0.1f);
    EXPECT_EQ(clicks, 0);
    // Nor does the press that was dropped leave a release pending.
    Press(kPress, 0.1f);
    scale->sceneObject()->SetActive(false);
    scale->sceneObject()->SetActive(true);
    Release(kPress, 0.1f);
    Frames(10, 0.1f);
    EXPECT_EQ(clicks, 0);

    auto move = MakeButton<ButtonMove>([](ButtonMove& b) {
        b.DownCure = AnimationCurve::Linear(0, 0, 0.2f, 1);
        b.UpCure = AnimationCurve::Linear(0, 0, 0.2f, 1);
    });
    // The two buttons overlap; the move button is on top.
    Press(kPress, 0.1f);
    ASSERT_NE(PositionOf(move), (Vector3{5, 8, 0}));
    move->sceneObject()->SetActive(false);
    EXPECT_EQ(PositionOf(move), (Vector3{5, 8, 0}));
}

TEST_F(ButtonsTest, AlphaHighlightShownFadedAndHiddenInTheFiringFrame) {
    const Color source{0.2f, 0.6f, 1.0f, 0.9f};
    Ref<Image> highlight;
    auto button = MakeButton<ButtonScaleAlpha>([&](ButtonScaleAlpha& b) {
        b.ClickImmediate = false;
        b.DownCure = DownCurve();
        b.UpCure = UpCurve();
        b.ClickAlphaCurve = AnimationCurve::Linear(0, 1, 0.2f, 0.2f);
        highlight = HitBox("Highlight", {0, 0, 200, 100}, b.sceneObject())->GetComponent<Image>();
        highlight->SetRaycastTarget(false);
        highlight->SetColor(source);
        b.mTargetImage = highlight;
    });
    EXPECT_FALSE(highlight->sceneObject()->activeSelf()) << "hidden from the enable on";

    auto probe = button->sceneObject()->AddComponent<ReleaseProbe>();
    bool shownAtRelease = false;
    Color colorAtRelease;
    probe->onUp = [&] {
        shownAtRelease = highlight->sceneObject()->activeSelf();
        colorAtRelease = highlight->color();
    };
    Press(kPress, 0.1f);
    EXPECT_FALSE(highlight->sceneObject()->activeSelf()) << "a press alone shows nothing";
    Release(kPress, 0.1f);
    EXPECT_TRUE(shownAtRelease);
    EXPECT_EQ(colorAtRelease, source);
    // The release frame's step: 0 s accumulated, then 0.1 s; the alpha follows the wait.
    EXPECT_TRUE(highlight->sceneObject()->activeSelf());
    EXPECT_EQ(highlight->color(), (Color{source.r, source.g, source.b, button->ClickAlphaCurve.Evaluate(0.1f)}));
    EXPECT_NEAR(highlight->color().a, 0.6f, 1e-5);
    Frame(0.1f);
    EXPECT_FLOAT_EQ(highlight->color().a, 0.2f);
    EXPECT_EQ(clicks, 0);
    Frame(0.1f);  // fires: the alpha is the curve at 0, and the highlight is hidden
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(highlight->sceneObject()->activeSelf());
    EXPECT_EQ(highlight->color().a, 1.0f);

    // Immediate clicks show no highlight; nor does anything fail without an image.
    button->ClickImmediate = true;
    Tap(kPress);
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(highlight->sceneObject()->activeSelf());
    button->ClickImmediate = false;
    button->mTargetImage = {};
    Tap(kPress, 0.1f);
    Frames(3, 0.1f);
    EXPECT_EQ(clicks, 3);
}
