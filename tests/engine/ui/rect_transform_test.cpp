/*
 * Compares element geometry with corners worked out by hand, mostly on a 1280x720 overlay canvas
 * at scale 1, where world units are screen pixels with y up. A layout lists anchor min, anchor
 * max, pivot, size and anchored position, in that order. Corner 0 is the bottom left, corner 2 the
 * top right and corner 3 the bottom right. Later steps in a test build on the scale, parent or
 * resolution that earlier ones set, so their order matters.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/ui/Camera.h"
#include "engine/ui/UIBehaviour.h"

using namespace engine;
using namespace engine::ui;
using uitest::ExpectNear;
using uitest::Layout;

namespace {

class RectTransformTest : public uitest::UiTest {};

struct CornerCase {
    const char* name;
    Layout layout;
    Vector2 bottomLeft, topRight;  // world = screen pixels on a 1280x720 overlay canvas at scale 1
};

}  // namespace

TEST_F(RectTransformTest, AnchorsPivotAndSizeGiveHandComputedCorners) {
    // Size is added to the span between the anchors. Inset: 1280 - 20 = 1260 wide and centred, so
    // x runs from 10 to 1270. Across the top: 1280 - 100 = 1180 wide, with its right edge at 1280
    // - 10 = 1270 and its left edge at 90. A pivot may lie outside the element: at 2 with width
    // 10, the left edge is 1280 - 20 = 1260.
    const CornerCase cases[] = {
        {"pinned bottom-left", {{0, 0}, {0, 0}, {0, 0}, {100, 50}, {10, 20}}, {10, 20}, {110, 70}},
        {"pinned centre", {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {200, 100}, {0, 0}}, {540, 310}, {740, 410}},
        {"stretched both, inset", {{0, 0}, {1, 1}, {.5f, .5f}, {-20, -40}, {0, 0}}, {10, 20}, {1270, 700}},
        {"stretched across the top, pivot top-right", {{0, 1}, {1, 1}, {1, 1}, {-100, 50}, {-10, -5}}, {90, 665}, {1270, 715}},
        {"pinned top-right, pivot outside", {{1, 1}, {1, 1}, {2, 0}, {10, 10}, {0, 0}}, {1260, 720}, {1270, 730}},
    };
    auto canvas = MakeCanvas();
    for (const auto& c : cases) {
        auto rt = MakeElement(canvas->sceneObject(), c.name, c.layout);
        const auto corners = rt->GetWorldCorners();
        ExpectNear(corners[0], c.bottomLeft, c.name);
        ExpectNear(corners[2], c.topRight, c.name);
        EXPECT_NEAR(rt->anchoredPosition().x, c.layout.position.x, 1e-3f) << c.name;
        EXPECT_NEAR(rt->anchoredPosition().y, c.layout.position.y, 1e-3f) << c.name;
        EXPECT_NEAR(rt->rect().width, c.topRight.x - c.bottomLeft.x, 1e-3f) << c.name;
    }
}

TEST_F(RectTransformTest, OffsetsSetStretchedEdgesAndLocalPositionFollowsAnchors) {
    auto canvas = MakeCanvas();
    auto rt = MakeElement(canvas->sceneObject(), "Panel", {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}});
    rt->SetOffsetMin({10, 20});
    // Each offset is measured from its own anchor corner: 1280 - 30 = 1250 and 720 - 40 = 680.
    // Setting this one must not disturb the minimum set before.
    rt->SetOffsetMax({-30, -40});
    auto corners = rt->GetWorldCorners();
    ExpectNear(corners[0], {10, 20}, "offset min");
    ExpectNear(corners[2], {1250, 680}, "offset max");
    EXPECT_NEAR(rt->offsetMin().x, 10, 1e-3f);
    EXPECT_NEAR(rt->offsetMax().y, -40, 1e-3f);

    // The local position is the reference point plus the anchored position: (-640,-360) + (10,20).
    auto pinned = MakeElement(canvas->sceneObject(), "Pinned", {{0, 0}, {0, 0}, {0, 0}, {100, 50}, {10, 20}});
    ExpectNear(pinned->localPosition(), {-630, -340}, "local position");
    // Moving the Transform (as a press animation does) moves the element and its anchored position.
    pinned->transform()->SetLocalPosition({-620, -340, 0});
    EXPECT_NEAR(pinned->anchoredPosition().x, 20, 1e-3f);
    ExpectNear(pinned->GetWorldCorners()[0], {20, 20}, "moved by its transform");
}

TEST_F(RectTransformTest, NestedScaledParentAndParentResizeKeepAnchoredPosition) {
    auto canvas = MakeCanvas();
    auto parent = MakeElement(canvas->sceneObject(), "Parent", {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {400, 300}, {100, 0}});
    parent->SetLocalScale({2, 2, 1});
    // Anchor and pivot are both the top-right corner, so the child's corner coincides with the
    // parent's. Its 50 units are doubled by the parent's scale: 1140 - 100 = 1040.
    auto child = MakeElement(parent->sceneObject(), "Corner", {{1, 1}, {1, 1}, {1, 1}, {50, 50}, {0, 0}});
    auto corners = child->GetWorldCorners();
    // The parent's centre is at (740, 360); its top-right corner 2 x (200, 150) further.
    ExpectNear(corners[2], {1140, 660}, "top-right");
    ExpectNear(corners[0], {1040, 560}, "bottom-left");

    parent->SetSizeDelta({600, 300});  // the corner moves out by 2 x 100; the child keeps its anchored position
    corners = child->GetWorldCorners();
    ExpectNear(corners[2], {1340, 660}, "after the parent grew");
    EXPECT_NEAR(child->anchoredPosition().x, 0, 1e-3f);
    // The local position is counted from the parent's pivot, its centre, so it moves from 200 to
    // 600 / 2 = 300 while the anchored position stays 0.
    EXPECT_NEAR(child->localPosition().x, 300, 1e-3f);

    // Reparenting without keeping the world position keeps the anchored position.
    auto other = MakeElement(canvas->sceneObject(), "Other", {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {0, 0}});
    child->SetParent(other->transform(), false);
    EXPECT_NEAR(child->anchoredPosition().x, 0, 1e-3f);
    ExpectNear(child->GetWorldCorners()[2], {100, 100}, "in the new parent");
}

TEST_F(RectTransformTest, CanvasScaleFollowsReferenceResolutionAndNestedCanvasesAskTheRoot) {
    Screen::SetResolution(1920, 1080, true);
    auto canvas = MakeCanvas();
    // Both ratios are 1.5 (1920 / 1280 and 1080 / 720), so the match setting cannot affect this
    // step. The canvas is still 1280 units wide, and the box's far edge lands at (10 + 100) x 1.5
    // = 165.
    canvas->SetReferenceResolution({1280, 720});
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.5f);
    EXPECT_NEAR(canvas->rectTransform()->rect().width, 1280, 1e-3f);
    auto rt = MakeElement(canvas->sceneObject(), "Box", {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {10, 10}});
    ExpectNear(rt->GetWorldCorners()[0], {15, 15}, "scaled bottom-left");
    ExpectNear(rt->GetWorldCorners()[2], {165, 165}, "scaled top-right");

    Screen::SetResolution(1920, 720, true);
    // Now the width ratio is 1.5 and the height ratio 1. Halfway is their geometric mean, sqrt(1.5
    // x 1) = 1.2247; a plain average would give 1.25. The loop ends with 0.5 set, so the nested
    // canvas below is tested at that scale.
    const struct {
        float match, scale;
    } matches[] = {{0, 1.5f}, {1, 1.0f}, {0.5f, 1.2247449f}};
    for (const auto& m : matches) {
        canvas->SetMatchWidthOrHeight(m.match);
        EXPECT_NEAR(canvas->scaleFactor(), m.scale, 1e-5f) << "match " << m.match;
    }

    auto nestedRect = MakeElement(canvas->sceneObject(), "Nested", {{1, 0}, {1, 0}, {1, 0}, {200, 100}, {0, 0}});
    auto nested = nestedRect->sceneObject()->AddComponent<Canvas>();
    EXPECT_FALSE(nested->isRootCanvas());
    EXPECT_TRUE(SameObject(nested->rootCanvas(), canvas));
    EXPECT_FLOAT_EQ(nested->scaleFactor(), canvas->scaleFactor());
    EXPECT_NEAR(nestedRect->rect().width, 200, 1e-3f);  // laid out like any element, not driven
    // Stretched with no inset, so it has the nested canvas's corners. The canvas it reports is the
    // nearest one above it, not the root.
    auto inner = MakeElement(nestedRect->sceneObject(), "Inner", {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}});
    EXPECT_TRUE(SameObject(inner->canvas(), nested));
    // The nested canvas's bottom-right corner sits at the screen's bottom-right corner.
    ExpectNear(inner->GetWorldCorners()[3], {1920, 0}, "nested canvas corner");
}

TEST_F(RectTransformTest, ScreenPointToLocalPointThroughOverlayAndCamera) {
    auto canvas = MakeCanvas();
    auto rt = MakeElement(canvas->sceneObject(), "Target", {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {200, 100}, {0, 0}});
    Vector2 local;
    // Local points count from the pivot, here the screen centre: (700 - 640, 380 - 360) = (60,
    // 20). The empty argument means no camera, as for an overlay canvas.
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, {700, 380}, {}, local));
    EXPECT_NEAR(local.x, 60, 1e-3f);
    EXPECT_NEAR(local.y, 20, 1e-3f);
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(rt, {739, 409}, {}));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(rt, {741, 380}, {}));

    // A camera canvas: 0.01 world units per pixel around the camera at (10, 5).
    auto camObject = SceneObject::Create("Camera");
    camObject->transform()->SetLocalPosition({10, 5, -10});
    auto camera = camObject->AddComponent<Camera>();
    // Half the view height is 3.6 units, so 7.2 units cover 720 pixels. The target's left edge,
    // 100 pixels left of centre, is at 10 - 100 x 0.01 = 9.
    camera->SetOrthographicSize(3.6f);
    canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(camera);
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, {700, 380}, camera, local));
    EXPECT_NEAR(local.x, 60, 1e-2f);
    EXPECT_NEAR(local.y, 20, 1e-2f);
    ExpectNear(rt->GetWorldCorners()[0], {9, 4.5f}, "camera world corner", 1e-4f);
    const Vector2 back = RectTransformUtility::WorldToScreenPoint(camera, rt->GetWorldCorners()[0]);
    EXPECT_NEAR(back.x, 540, 1e-2f);
    EXPECT_NEAR(back.y, 310, 1e-2f);

    // At double scale the same screen point is half as far from the pivot in local units: 60 / 2 =
    // 30.
    rt->SetLocalScale({2, 2, 1});
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, {700, 380}, camera, local));
    EXPECT_NEAR(local.x, 30, 1e-2f);

    // A zero scale has no inverse, so there is no local point to give and the call reports
    // failure; a null rect does the same.
    rt->SetLocalScale({0, 0, 1});
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, {700, 380}, camera, local));
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle({}, {700, 380}, camera, local));
}

namespace {
class SizeWatcher : public UIBehaviour {
public:
    int resized = 0, reparented = 0;

protected:
    void OnRectTransformDimensionsChange() override { ++resized; }
    void OnTransformParentChanged() override { ++reparented; }
};
}  // namespace

TEST_F(RectTransformTest, UiComponentsHearOfSizeAndParentChanges) {
    auto canvas = MakeCanvas();
    auto parent = MakeElement(canvas->sceneObject(), "Parent", {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {400, 300}, {0, 0}});
    auto child = MakeElement(parent->sceneObject(), "Child", {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}});
    auto watcher = child->sceneObject()->AddComponent<SizeWatcher>();
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(watcher->resized, 0);
    child->SetSizeDelta({-10, 0});  // its own setter: at once
    EXPECT_EQ(watcher->resized, 1);
    // The child's width goes from 390 to 490, but nothing was set on the child itself, so its
    // component hears of it only in the pass.
    parent->SetSizeDelta({500, 300});  // a stretched child grows with its parent: at the next pass
    EXPECT_EQ(watcher->resized, 1);
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(watcher->resized, 2);
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(watcher->resized, 2);
    // Moving under the canvas changes the size as well, from 490x300 to 1270x720, so both counters
    // go up once.
    child->transform()->SetParent(canvas->transform(), false);
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(watcher->reparented, 1);
    EXPECT_EQ(watcher->resized, 3);  // now stretched over the canvas
}
