/*
 * Checks the order and number of calls in the layout pass, then the sizes and positions that
 * groups and fitters produce. The probe components append their calls to one shared log, so a
 * single comparison fixes the order across several objects. Tests queue work through the registry
 * or the rebuilder, let a frame or a forced canvas update run it, and compare the log. The stack
 * and description tests read geometry instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/ui/CanvasUpdateRegistry.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/SceneDescription.h"

using namespace engine;
using namespace engine::ui;
using uitest::Layout;

namespace {

std::vector<std::string> gLog;

const char* StageName(CanvasUpdate s) {
    switch (s) {
        case CanvasUpdate::Prelayout: return "pre";
        case CanvasUpdate::Layout: return "layout";
        case CanvasUpdate::PostLayout: return "post";
        case CanvasUpdate::PreRender: return "render";
        case CanvasUpdate::LatePreRender: return "late";
    }
    return "?";
}

// A canvas element and layout controller that logs what the layout pass calls on it.
class Probe : public UIBehaviour, public ICanvasElement, public ILayoutController {
public:
    // The entry is logged before the hook runs, so a hook that changes the registry cannot hide
    // the call that triggered it.
    void Rebuild(CanvasUpdate s) override {
        Log(StageName(s));
        if (s == CanvasUpdate::Layout) rebuildingDuringLayout = CanvasUpdateRegistry::IsRebuildingLayout();
        if (onRebuild) onRebuild(s);
    }
    // This accessor and IsDestroyed both name the base class: an unqualified call would pick the
    // override and recurse without end.
    Ref<Transform> transform() const override { return Component::transform(); }
    void LayoutComplete() override {
        Log("complete");
        rebuildingAtComplete = CanvasUpdateRegistry::IsRebuildingLayout();
    }
    void GraphicUpdateComplete() override { Log("graphics-complete"); }
    bool IsDestroyed() const override { return Object::IsDestroyed(); }
    void SetLayoutHorizontal() override { Log("h"); }
    void SetLayoutVertical() override { Log("v"); }
    void Log(const char* what) { gLog.push_back(sceneObject()->GetName() + ":" + what); }

    std::function<void(CanvasUpdate)> onRebuild;
    // Both flags start at the opposite of what the test expects, so a callback that never ran
    // fails the check.
    bool rebuildingDuringLayout = false;
    bool rebuildingAtComplete = true;
};

class SelfProbe : public UIBehaviour, public ILayoutSelfController {
public:
    void SetLayoutHorizontal() override { gLog.push_back(sceneObject()->GetName() + ":self-h"); }
    void SetLayoutVertical() override { gLog.push_back(sceneObject()->GetName() + ":self-v"); }
};

class LayoutTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        gLog.clear();
        canvas = MakeCanvas();
    }
    Ref<Canvas> canvas;
};

}  // namespace

// Inner is registered before Outer, yet Outer is expected first: the order comes from depth in the
// hierarchy, not from registration. Each stage finishes for both elements before the next one
// starts.
TEST_F(LayoutTest, StagesRunOverEveryElementOuterFirstThenLayoutCompleteAndTheQueueEmpties) {
    auto outer = MakeElement(canvas->sceneObject(), "Outer");
    auto inner = MakeElement(outer->sceneObject(), "Inner");
    auto innerProbe = inner->sceneObject()->AddComponent<Probe>();
    auto outerProbe = outer->sceneObject()->AddComponent<Probe>();
    EXPECT_TRUE(CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(innerProbe.get()));
    EXPECT_TRUE(CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(outerProbe.get()));
    EXPECT_FALSE(CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(outerProbe.get()));  // once per pass
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(innerProbe.get());

    Frame();  // the end-of-frame canvas update runs the pass
    EXPECT_EQ(gLog, (std::vector<std::string>{"Outer:pre", "Inner:pre", "Outer:layout", "Inner:layout", "Outer:post",
                                              "Inner:post", "Outer:complete", "Inner:complete", "Inner:render",
                                              "Inner:late", "Inner:graphics-complete"}));
    EXPECT_TRUE(outerProbe->rebuildingDuringLayout);
    EXPECT_FALSE(outerProbe->rebuildingAtComplete);
    EXPECT_FALSE(CanvasUpdateRegistry::IsRebuildingLayout());

    gLog.clear();
    Canvas::ForceUpdateCanvases();
    Frame();
    EXPECT_TRUE(gLog.empty());
}

TEST_F(LayoutTest, RegistrationDuringAPassWaitsForTheNextAndRemovedOrDestroyedElementsAreNotCalled) {
    auto a = MakeElement(canvas->sceneObject(), "A")->sceneObject()->AddComponent<Probe>();
    auto b = MakeElement(canvas->sceneObject(), "B")->sceneObject()->AddComponent<Probe>();
    auto c = MakeElement(canvas->sceneObject(), "C")->sceneObject()->AddComponent<Probe>();
    // A asks again while it runs and takes B out of the pass.
    a->onRebuild = [&](CanvasUpdate s) {
        // Acting in the first stage alone matters twice: A asks once per pass, and B is removed
        // before its own first call, since A is called ahead of it.
        if (s != CanvasUpdate::Prelayout) return;
        CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(a.get());
        CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(b.get());
    };
    // C is queued while alive and destroyed afterwards, so this covers an element that dies
    // between registration and the pass.
    for (auto* p : {a.get(), b.get(), c.get()}) CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(p);
    // C never unregisters; destroyed, it is skipped all the same.
    DestroyImmediate(c->sceneObject());
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(gLog, (std::vector<std::string>{"A:pre", "A:layout", "A:post", "A:complete"}));

    gLog.clear();
    // Without the hook A stops asking, so the next pass shows just the request made during the
    // last one. B was removed, not postponed, so it is absent there too.
    a->onRebuild = nullptr;
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(gLog, (std::vector<std::string>{"A:pre", "A:layout", "A:post", "A:complete"}));
}

TEST_F(LayoutTest, MarkedRectRebuildsItsLayoutRootOnceWithSelfControllersFirstAndParentsBeforeChildren) {
    auto group = MakeElement(canvas->sceneObject(), "Group");
    group->sceneObject()->AddComponent<VerticalLayoutGroup>();
    group->sceneObject()->AddComponent<Probe>();
    auto row = MakeElement(group->sceneObject(), "Row");
    row->sceneObject()->AddComponent<Probe>();
    // Added after the Probe, yet its entries come first: self controllers go ahead of the others
    // on the same object whatever the component order.
    row->sceneObject()->AddComponent<SelfProbe>();
    auto cell = MakeElement(row->sceneObject(), "Cell");
    // Runs whatever building the hierarchy queued, so the log below holds only the effects of the
    // marks.
    Canvas::ForceUpdateCanvases();
    gLog.clear();

    // The cell's parent has no group: the cell is its own root. The row's parent has one: the
    // group is the row's root, and the rebuild reaches everything below it.
    LayoutRebuilder::MarkLayoutForRebuild(cell);
    Canvas::ForceUpdateCanvases();
    EXPECT_TRUE(gLog.empty());
    // Three marks on two rects share the root Group, so one rebuild runs. It sets horizontal
    // layout over the whole tree before vertical layout starts.
    LayoutRebuilder::MarkLayoutForRebuild(row);
    LayoutRebuilder::MarkLayoutForRebuild(row);
    LayoutRebuilder::MarkLayoutForRebuild(group);
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(gLog, (std::vector<std::string>{"Group:h", "Row:self-h", "Row:h", "Group:v", "Row:self-v", "Row:v"}));

    // Inactive objects take no part.
    gLog.clear();
    row->sceneObject()->SetActive(false);
    LayoutRebuilder::ForceRebuildLayoutImmediate(group);
    EXPECT_EQ(gLog, (std::vector<std::string>{"Group:h", "Group:v"}));
}

// Children of 100x50, 80x30 and 60x20 in a group with padding (left 4, right 6, top 10,
// bottom 10) and spacing 5, sized by a fitter to their preferred size.
struct StackCase {
    bool vertical;
    Vector2 size;                   // of the fitted group
    std::vector<Vector2> positions;  // anchored positions of the children (pivots at their centres)
};

class StackTest : public LayoutTest, public ::testing::WithParamInterface<StackCase> {};

TEST_P(StackTest, GroupPlacesChildrenAndFitterSizesTheGroupAroundThem) {
    const StackCase& c = GetParam();
    // Pinned to one anchor point with zero size, so sizeDelta equals the size and anything above
    // zero comes from the fitter.
    auto content = MakeElement(canvas->sceneObject(), "Content", {{0, 1}, {0, 1}, {0, 1}, {0, 0}, {0, 0}});
    Ref<LayoutGroup> group;
    if (c.vertical)
        group = content->sceneObject()->AddComponent<VerticalLayoutGroup>();
    else
        group = content->sceneObject()->AddComponent<HorizontalLayoutGroup>();
    // Left and right differ so that swapping them would show: the first child would land at x 56
    // instead of 54.
    group->SetPadding({4, 6, 10, 10});
    group->SetSpacing(5);
    auto fitter = content->sceneObject()->AddComponent<ContentSizeFitter>();
    fitter->SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    fitter->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    std::vector<Ref<RectTransform>> children;
    for (Vector2 size : {Vector2{100, 50}, Vector2{80, 30}, Vector2{60, 20}})
        children.push_back(MakeElement(content->sceneObject(), "Child", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, size, {}}));

    Frame();  // laid out in the frame's layout pass
    EXPECT_EQ(content->sizeDelta().x, c.size.x);
    EXPECT_EQ(content->sizeDelta().y, c.size.y);
    for (size_t i = 0; i < children.size(); ++i) {
        EXPECT_EQ(children[i]->anchoredPosition().x, c.positions[i].x) << i;
        EXPECT_EQ(children[i]->anchoredPosition().y, c.positions[i].y) << i;
        EXPECT_TRUE(SameObject(children[i]->drivenByObject(), group));
    }
    EXPECT_TRUE(SameObject(content->drivenByObject(), fitter));

    // Disabled, the group and the fitter leave a new child and the size alone.
    group->SetEnabled(false);
    fitter->SetEnabled(false);
    auto late = MakeElement(content->sceneObject(), "Late", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 10}, {7, 7}});
    Frame();
    EXPECT_EQ(late->anchoredPosition().x, 7);
    EXPECT_EQ(content->sizeDelta().x, c.size.x);
    EXPECT_EQ(content->sizeDelta().y, c.size.y);
}

// Positions count from the group's top-left corner, y negative downwards, although the children
// start anchored at the centre. Vertical: the width is 4 + 100 + 6 = 110, and the second child's
// centre is at x = 4 + 40 = 44, y = -(10 + 50 + 5 + 15) = -80. Horizontal: the height is 10 + 50 +
// 10 = 70, and the second centre is at x = 4 + 100 + 5 + 40 = 149.
INSTANTIATE_TEST_SUITE_P(
    Stacks, StackTest,
    ::testing::Values(StackCase{true, {110, 130}, {{54, -35}, {44, -80}, {34, -110}}},
                      StackCase{false, {4 + 100 + 5 + 80 + 5 + 60 + 6, 70}, {{54, -35}, {149, -25}, {224, -20}}}));

TEST_F(LayoutTest, ImmediateRebuildSizesAtOnceAndTheDescriptionNamesTheLayoutComponents) {
    SceneReader reader;
    // Only the top object comes back as a root; A and B are reached through Panel.
    auto roots = reader.BuildUnder(nlohmann::json::parse(R"({"objects": [
      {"name": "Panel", "rect": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1]},
       "components": [{"component": "VerticalLayoutGroup", "padding": {"top": 3, "bottom": 7}, "spacing": 2},
                      {"component": "ContentSizeFitter", "verticalFit": "PreferredSize"}],
       "children": [{"name": "A", "rect": {"sizeDelta": [10, 10]}}, {"name": "B", "rect": {"sizeDelta": [10, 20]}}]}]})"),
                                   canvas->transform());
    ASSERT_EQ(roots.size(), 1u);
    auto panel = RectTransform::Of(*roots[0]);
    // No frame runs in this test: the size must be there when the call returns.
    LayoutRebuilder::ForceRebuildLayoutImmediate(panel);
    EXPECT_EQ(panel->sizeDelta().y, 3 + 10 + 2 + 20 + 7);
    EXPECT_EQ(panel->sizeDelta().x, 100);  // horizontal fit unconstrained: untouched
}
