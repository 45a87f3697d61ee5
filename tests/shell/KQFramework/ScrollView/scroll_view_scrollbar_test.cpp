// Scrollbars: size and value from the list, scrolling from the bar, visibility modes and the
// viewport that makes room for them; the normalised position.
#include "ScrollViewFixture.h"

using namespace engine;
using engine::ui::RectTransform;
using engine::ui::Scrollbar;
using scrolltest::ListOptions;
using scrolltest::ScrollViewTest;

namespace {

class ScrollbarListTest : public ScrollViewTest {
protected:
    // A vertical list with a vertical bar (and, when asked, a horizontal one) of the given
    // visibility, 5 units apart from the viewport when it expands.
    void BuildWithBars(const std::string& visibility, unsigned int items, bool horizontalToo = false) {
        ListOptions o;
        o.items = items;
        o.children = nlohmann::json::array({ScrollbarNode("VBar", true)});
        o.fields = {{"m_VerticalScrollbar", {{"ref", "Canvas/List/VBar"}}},
                    {"m_VerticalScrollbarVisibility", visibility},
                    {"m_VerticalScrollbarSpacing", 5}};
        if (horizontalToo) {
            o.children.push_back(ScrollbarNode("HBar", false));
            o.fields["m_HorizontalScrollbar"] = {{"ref", "Canvas/List/HBar"}};
            o.fields["m_HorizontalScrollbarVisibility"] = visibility;
            o.fields["m_HorizontalScrollbarSpacing"] = 5;
        }
        Build(o);
        vbar = list->verticalScrollbar();
        hbar = list->horizontalScrollbar();
        ASSERT_TRUE(vbar);
    }
    float ViewWidth() const { return list->viewport()->rect().width; }
    Ref<Scrollbar> vbar, hbar;
};

}  // namespace

TEST_F(ScrollbarListTest, BarSizeAndValueFollowTheListAndMovingTheBarScrollsIt) {
    BuildWithBars("Permanent", 1000);
    EXPECT_NEAR(vbar->size(), 500.0f / 100000, 1e-6f);
    EXPECT_EQ(vbar->value(), 1);  // the top
    SetPosition(49750);
    Frame(kDt);
    EXPECT_NEAR(vbar->value(), 0.5f, 1e-4f);

    vbar->SetValue(0.25f);
    EXPECT_NEAR(Position(), 0.75f * 99500, 1);
    Frames(10, kDt);
    EXPECT_NEAR(Position(), 0.75f * 99500, 1);  // nothing pulls it back
    EXPECT_NEAR(vbar->value(), 0.25f, 1e-4f);

    // Pulled past the top, the bar shrinks by the overshoot, and the list's own updates of
    // the bar (its value stays at 1) do not move the content back.
    SetPosition(0);
    Frame(kDt);
    const int f = input->frame();
    input->Press(f, kCentre).Move(f, kCentre - Vector2{0, 10}).Move(f + 1, kCentre - Vector2{0, 110});
    Frames(3, kDt);
    EXPECT_NEAR(Position(), -49.55f, 0.01f);
    EXPECT_NEAR(vbar->size(), (500 - 49.55f) / 100000, 1e-6f);
    EXPECT_EQ(vbar->value(), 1);
}

TEST_F(ScrollbarListTest, NormalisedPositionsReadAndMoveTheContent) {
    BuildWithBars("Permanent", 1000);
    EXPECT_EQ(list->normalizedPosition(), (Vector2{0, 1}));  // no horizontal room: 0
    list->SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(Position(), 99500, 0.01f);
    list->SetVelocity({0, 300});
    list->SetVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(Position(), 49750, 0.01f);
    EXPECT_EQ(list->velocity().y, 0);
    std::vector<Vector2> reported;
    list->SetOnValueChanged([&reported](Vector2 v) { reported.push_back(v); });
    Frame(kDt);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NEAR(reported[0].y, 0.5f, 1e-4f);
    list->SetVerticalNormalizedPosition(0.5f + 0.005f / 99500);  // less than 0.01 units: no move
    Frames(3, kDt);
    EXPECT_EQ(reported.size(), 1u);  // no change, no report
}

TEST_F(ScrollbarListTest, AutoHideShowsTheBarExactlyWhileTheContentIsLargerThanTheView) {
    BuildWithBars("AutoHide", 3);
    EXPECT_FALSE(vbar->sceneObject()->activeSelf());
    EXPECT_EQ(ViewWidth(), 300);  // AutoHide overlays the bar: the viewport keeps its size
    // The bar follows the bounds of the frame before: one frame later.
    list->SetNumItems(6);
    Frames(2, kDt);
    EXPECT_TRUE(vbar->sceneObject()->activeSelf());
    list->SetNumItems(5);  // exactly the view's height
    Frames(2, kDt);
    EXPECT_FALSE(vbar->sceneObject()->activeSelf());
}

TEST_F(ScrollbarListTest, AnExpandingViewportMakesRoomForTheBarsThatAreNeeded) {
    BuildWithBars("AutoHideAndExpandViewport", 3, true);
    EXPECT_EQ(ViewWidth(), 300);
    EXPECT_FALSE(vbar->sceneObject()->activeSelf());
    EXPECT_FALSE(hbar->sceneObject()->activeSelf());  // the content is as wide as the view

    // The vertical bar takes 25 units of width; the items are as wide as the list, so then
    // the horizontal bar is needed too and takes 25 of height; each bar leaves the other's room.
    list->SetNumItems(1000);
    Frames(4, kDt);
    EXPECT_TRUE(vbar->sceneObject()->activeSelf());
    EXPECT_TRUE(hbar->sceneObject()->activeSelf());
    EXPECT_EQ(ViewWidth(), 300 - 20 - 5);
    EXPECT_EQ(list->viewport()->rect().height, 500 - 20 - 5);
    EXPECT_TRUE(SameObject(list->viewport()->drivenByObject(), list));
    EXPECT_EQ(RectTransform::Of(*vbar)->rect().height, 475);
    EXPECT_EQ(RectTransform::Of(*hbar)->rect().width, 275);

    list->SetNumItems(2);
    Frames(4, kDt);
    EXPECT_FALSE(vbar->sceneObject()->activeSelf());
    EXPECT_FALSE(hbar->sceneObject()->activeSelf());
    EXPECT_EQ(ViewWidth(), 300);
    EXPECT_EQ(list->viewport()->rect().height, 500);
}

TEST_F(ScrollbarListTest, ReplacingABarMovesTheListenerAndAVisibilityChangeLaysOutAgain) {
    BuildWithBars("Permanent", 1000, true);
    auto old = vbar;
    auto other = hbar;  // any scrollbar will do as the new vertical one
    list->SetHorizontalScrollbar({});
    list->SetVerticalScrollbar(other);
    old->SetValue(0);
    EXPECT_EQ(Position(), 0);  // the old bar scrolls nothing now
    other->SetValue(0.5f);
    EXPECT_NEAR(Position(), 49750, 1);

    EXPECT_EQ(ViewWidth(), 300);
    list->SetVerticalScrollbar(old);
    list->SetVerticalScrollbarVisibility(ScrollView::ScrollbarVisibility::AutoHideAndExpandViewport);
    Frame(kDt);
    EXPECT_EQ(ViewWidth(), 275);
}
