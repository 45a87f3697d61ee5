// How the content moves: drags and their rubber edge, the elastic return, inertia, the wheel,
// animated scrolls, snapping and looping.
#include "ScrollViewFixture.h"

using namespace engine;
using engine::ui::RectTransform;
using scrolltest::ListOptions;
using scrolltest::ScrollViewTest;

namespace {

struct EdgeCase {
    const char* movement;
    float expected;  // content position after dragging 100 units past the top
};

class EdgeTest : public ScrollViewTest, public ::testing::WithParamInterface<EdgeCase> {};

// The spring's time to come back within half a unit of the edge, as a multiple of its
// smoothing time: a critically damped spring from rest takes about 3.3 of them.
class ElasticTest : public ScrollViewTest, public ::testing::WithParamInterface<float> {};

class InertiaTest : public ScrollViewTest, public ::testing::WithParamInterface<float> {};

struct SnapCase {
    float from;
    float to;
};
class SnapTest : public ScrollViewTest, public ::testing::WithParamInterface<SnapCase> {};

}  // namespace

TEST_P(EdgeTest, DraggingPastTheEdgeGivesWayByTheRubberRuleUnderElasticOnly) {
    ListOptions o;
    o.movement = GetParam().movement;
    Build(o);
    const int f = input->frame();
    // The drag begins at the threshold; from there the pointer goes 100 further down.
    input->Press(f, kCentre).Move(f, kCentre - Vector2{0, 10}).Move(f + 1, kCentre - Vector2{0, 110});
    Frames(2, kDt);
    EXPECT_NEAR(Position(), GetParam().expected, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Movements, EdgeTest,
                         ::testing::Values(EdgeCase{"Elastic", -49.55f}, EdgeCase{"Unrestricted", -100.0f},
                                           EdgeCase{"Clamped", 0.0f}),
                         [](const ::testing::TestParamInfo<EdgeCase>& p) { return std::string(p.param.movement); });

TEST_P(ElasticTest, TheElasticEdgeReturnsWithinItsSmoothingTime) {
    ListOptions o;
    o.elasticity = GetParam();
    o.inertia = false;  // the spring alone
    Build(o);
    Frames(ScriptDrag({0, -150}, 3), kDt);
    ASSERT_LT(Position(), -30.0f);
    float t = 0;
    while (std::fabs(Position()) >= 0.5f && t < 10) {
        Frame(kDt);
        t += kDt;
    }
    EXPECT_GT(t, 2 * GetParam());
    EXPECT_LT(t, 5 * GetParam());
    Frames(120, kDt);
    EXPECT_NEAR(Position(), 0, 1e-3f);  // settled exactly, no overshoot into the list
}

INSTANTIATE_TEST_SUITE_P(SmoothingTimes, ElasticTest, ::testing::Values(0.1f, 0.3f));

TEST_P(InertiaTest, AFlingKeepsMovingAndItsSpeedDecaysAtTheRatePerSecond) {
    ListOptions o;
    o.movement = "Unrestricted";
    o.decelerationRate = GetParam();
    Build(o);
    Frames(ScriptDrag({0, 300}, 5), kDt);  // a fast upward fling, released while moving
    Frame(kDt);
    const float v0 = list->velocity().y;
    const float p0 = Position();
    ASSERT_GT(v0, 1000);
    Frames(60, kDt);
    EXPECT_NEAR(list->velocity().y / v0, GetParam(), GetParam() * 0.01f);
    EXPECT_GT(Position(), p0 + 100);
    EXPECT_EQ(list->velocity().x, 0);
}

INSTANTIATE_TEST_SUITE_P(Rates, InertiaTest, ::testing::Values(0.135f, 0.5f));

TEST_F(ScrollViewTest, FramesOfZeroLengthLeaveSpeedAndPositionAsTheyWere) {
    ListOptions o;
    Build(o);
    const int f = input->frame();
    input->Press(f, kCentre).Move(f, kCentre + Vector2{0, 11}).Move(f + 1, kCentre + Vector2{0, 60});
    input->Move(f + 2, kCentre + Vector2{0, 120}).Release(f + 3, kCentre + Vector2{0, 120});
    Frames(2, kDt);
    const Vector2 v = list->velocity();
    Frame(0);  // the pointer moves in a frame that takes no time
    EXPECT_EQ(list->velocity(), v);
    Frame(kDt);  // released: inertia, then a pause of zero length
    const float p = Position();
    Frame(0);
    EXPECT_TRUE(std::isfinite(list->velocity().y));
    EXPECT_EQ(Position(), p);
    Frames(5, kDt);
    EXPECT_GT(Position(), p);
}

TEST_F(ScrollViewTest, WithoutInertiaTheContentStopsWhereTheDragLeftIt) {
    ListOptions o;
    o.inertia = false;
    Build(o);
    Frames(ScriptDrag({0, 300}, 5), kDt);
    const float p = Position();
    Frames(30, kDt);
    EXPECT_EQ(Position(), p);
    EXPECT_NEAR(p, 300, 1e-3f);
    EXPECT_EQ(list->velocity(), (Vector2{0, 0}));
}

TEST_F(ScrollViewTest, OnlyTheLeftButtonDragsAndAHorizontalListMovesOnItsOwnAxis) {
    ListOptions o;
    o.motion = "Horizontal";
    o.view = {500, 300};
    o.item = {100, 300};
    o.inertia = false;
    Build(o);
    const int f = input->frame();
    input->Press(f, kCentre, ui::kMouseRight).Move(f + 1, kCentre - Vector2{200, 0}, ui::kMouseRight);
    input->Release(f + 2, kCentre - Vector2{200, 0}, ui::kMouseRight);
    Frames(3, kDt);
    EXPECT_EQ(content()->anchoredPosition(), (Vector2{0, 0}));

    Frames(ScriptDrag({-250, 80}, 5), kDt);  // leftwards, and a little up
    EXPECT_NEAR(content()->anchoredPosition().x, -250, 1e-3f);
    EXPECT_EQ(content()->anchoredPosition().y, 0);
    EXPECT_EQ(ShownIndices(), (std::multiset<int>{2, 3, 4, 5, 6, 7}));
}

TEST_F(ScrollViewTest, WheelStepsMoveTheContentOnTheScrollAxisAndClampedStopsAtTheEdge) {
    Build();
    SetPosition(200);
    Frame(kDt);
    events->ProcessEvent({ui::PointerInputEvent::Kind::Scroll, ui::kMouseLeft, kCentre, {0, 1}});
    EXPECT_EQ(content()->anchoredPosition(), (Vector2{0, 199}));  // one step up, sensitivity 1
    events->ProcessEvent({ui::PointerInputEvent::Kind::Scroll, ui::kMouseLeft, kCentre, {-3, 1}});
    EXPECT_EQ(content()->anchoredPosition(), (Vector2{0, 196}));  // the larger component counts
    list->SetScrollSensitivity(50);
    Wheel({0, -2});
    EXPECT_EQ(Position(), 296);

    list->SetMovementType(ScrollView::MovementType::Clamped);
    SetPosition(0);
    Frame(kDt);
    Wheel({0, 5});
    EXPECT_EQ(Position(), 0);
    list->SetEnabled(false);
    Wheel({0, -5});
    EXPECT_EQ(Position(), 0);  // an inactive list takes no wheel
}

TEST_F(ScrollViewTest, ScrollToEasesOntoTheLineWithinItsDuration) {
    ListOptions o;
    o.space = {0, 10};
    o.margin = {0, 0, 5, 0};
    Build(o);
    list->ScrollTo(3, 0.5f);
    Frames(15, kDt);
    EXPECT_GT(Position(), 5);
    EXPECT_LT(Position(), 320);
    Frames(16, kDt);  // past the duration
    EXPECT_EQ(Position(), 300 + 5 + 20);
    Frames(30, kDt);
    EXPECT_EQ(Position(), 325);  // it stays: the animation is over
}

TEST_F(ScrollViewTest, ScrollingPastTheLastLineSettlesAtTheEndAndBackTopReturnsInTheNextFrame) {
    ListOptions o;
    o.items = 10;
    Build(o);
    list->ScrollTo(9, 0.2f);
    float furthest = 0;
    for (int i = 0; i < 12; ++i) {
        Frame(kDt);
        furthest = std::max(furthest, Position());
    }
    EXPECT_EQ(furthest, 900);  // the animation reaches the line, then the edge pulls back
    Frames(60, kDt);
    EXPECT_NEAR(Position(), 500, 0.01f);
    EXPECT_EQ(ShownIndices(), (std::multiset<int>{5, 6, 7, 8, 9}));

    list->BackTop();
    Frame(kDt);
    EXPECT_EQ(Position(), 0);
    EXPECT_EQ(ShownIndices(), (std::multiset<int>{0, 1, 2, 3, 4, 5}));
}

TEST_P(SnapTest, ASlowingMovementSnapsToTheNearestLineOverTheSnapDuration) {
    ListOptions o;
    o.autoAttach = true;
    Build(o);
    SetPosition(GetParam().from);
    list->SetVelocity({0, 5});
    int framesToSnap = 0;
    while (list->velocity().y != 0 && framesToSnap < 600) {
        Frame(kDt);
        ++framesToSnap;
    }
    ASSERT_LT(framesToSnap, 600);
    int framesToLine = 0;
    while (Position() != GetParam().to && framesToLine < 600) {
        Frame(kDt);
        ++framesToLine;
    }
    EXPECT_EQ(Position(), GetParam().to);
    // Eased over the snap duration (each frame takes its share of the way that is left, so it
    // lands before the duration is up), not in a jump.
    EXPECT_GT(framesToLine * kDt, 0.1f);
    EXPECT_LE(framesToLine * kDt, 0.3f + kDt);
    Frames(30, kDt);
    EXPECT_EQ(Position(), GetParam().to);
}

INSTANTIATE_TEST_SUITE_P(Positions, SnapTest, ::testing::Values(SnapCase{240, 200}, SnapCase{260, 300}, SnapCase{1540, 1500}));

TEST_F(ScrollViewTest, AFlingWithSnappingEndsOnALineAndPastTheEdgeSnapsBack) {
    ListOptions o;
    o.autoAttach = true;
    Build(o);
    Frames(ScriptDrag({0, 437}, 7), kDt);
    Frames(300, kDt);
    EXPECT_GT(Position(), 437);
    EXPECT_EQ(std::fmod(Position(), 100.0f), 0);

    SetPosition(-80);
    Frames(60, kDt);
    EXPECT_EQ(Position(), 0);
}

TEST_F(ScrollViewTest, ALoopingListWrapsIndicesBothWaysAndScrollToTakesTheShortWay) {
    ListOptions o;
    o.items = 10;
    o.loop = true;
    o.movement = "Unrestricted";
    o.inertia = false;
    Build(o);
    Frames(ScriptDrag({0, -100}, 2), kDt);  // down one line: the line before item 0
    EXPECT_EQ(ShownIndices(), (std::multiset<int>{9, 0, 1, 2, 3, 4}));
    EXPECT_EQ(Views().size(), 6u);
    Frames(ScriptDrag({0, -500}, 5), kDt);
    EXPECT_EQ(ShownIndices(), (std::multiset<int>{4, 5, 6, 7, 8, 9}));

    SetPosition(1100);  // eleven lines on: item 1 first
    Frame(kDt);
    EXPECT_EQ(ShownIndices(), (std::multiset<int>{1, 2, 3, 4, 5, 6}));
    SetPosition(900);
    Frame(kDt);
    EXPECT_EQ(ShownIndices(), (std::multiset<int>{9, 0, 1, 2, 3, 4}));

    SetPosition(0);
    Frame(kDt);
    list->ScrollTo(9, 0.1f);
    Frames(10, kDt);
    EXPECT_EQ(Position(), -100);  // one line back rather than nine on
    EXPECT_EQ(ShownIndices(), (std::multiset<int>{9, 0, 1, 2, 3, 4}));
}

TEST_F(ScrollViewTest, TheScaleCurveScalesViewsByTheirDistanceFromTheViewportCentre) {
    ListOptions o;
    o.view = {300, 100};
    o.scaleCurve = true;
    o.movement = "Unrestricted";
    Build(o);
    SetPosition(0.25f);  // a change to notice; the item positions are as good as unmoved
    Frame(kDt);
    auto scale = [this](const char* name) {
        for (const auto& v : Views())
            if (v->GetName() == name) return v->transform()->localScale().x;
        return -1.0f;
    };
    EXPECT_NEAR(scale("0"), 1.0f, 0.01f);  // centred on the viewport
    EXPECT_NEAR(scale("1"), 0.5f, 0.01f);  // one view size away
    SetPosition(50);
    Frame(kDt);
    EXPECT_NEAR(scale("0"), 0.5f + 0.5f * (1 - (3 * 0.25f - 2 * 0.125f)), 0.01f);  // half a view away
    EXPECT_NEAR(scale("0"), scale("1"), 1e-4f);
}

TEST_F(ScrollViewTest, ScrollToEndsWhenTheContentSitsOffTheScrollAxis) {
    Build();
    content()->SetAnchoredPosition({20, 0});  // placed 20 units across the scroll axis
    list->ScrollTo(3, 0.2f);
    Frames(30, kDt);
    ASSERT_EQ(Position(), 300);
    EXPECT_EQ(content()->anchoredPosition().x, 20);
    SetPosition(100);
    Frames(5, kDt);
    EXPECT_EQ(Position(), 100);  // the animation is over and does not pull the content back
}
