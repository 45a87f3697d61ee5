// The pool of views and the window: how many views exist, that they are reused, and what the
// render callback is asked for.
#include "ScrollViewFixture.h"

#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutGroup.h"
#include "support/SourceDir.h"

using namespace engine;
using engine::ui::RectTransform;
using scrolltest::ListOptions;
using scrolltest::ScrollViewTest;

namespace {

struct PoolCase {
    const char* name;
    ListOptions options;
    size_t views;
    Vector2 contentSize;
};

ListOptions Opts(unsigned int items) {
    ListOptions o;
    o.items = items;
    return o;
}

std::vector<PoolCase> PoolCases() {
    std::vector<PoolCase> cases;
    cases.push_back({"thousand", Opts(1000), 6, {300, 100000}});
    cases.push_back({"three", Opts(3), 3, {300, 300}});
    ListOptions loop = Opts(3);
    loop.loop = true;
    cases.push_back({"threeLooping", loop, 6, {300, 300}});
    ListOptions columns = Opts(1000);
    columns.item = {100, 100};
    columns.fixed = 3;
    cases.push_back({"threeColumns", columns, 18, {300, 100 * 334}});
    ListOptions horizontal = Opts(1000);
    horizontal.motion = "Horizontal";
    horizontal.view = {500, 300};
    horizontal.item = {100, 300};
    cases.push_back({"horizontal", horizontal, 6, {100000, 300}});
    ListOptions spaced = Opts(10);
    spaced.space = {0, 10};
    spaced.margin = {0, 0, 5, 5};
    cases.push_back({"spacedWithMargins", spaced, 6, {300, 1100}});  // cells of 110: 5 lines + 1
    ListOptions empty = spaced;
    empty.items = 0;
    cases.push_back({"emptyIsAsBigAsItsMargins", empty, 0, {300, 10}});
    ListOptions uneven = Opts(1000);
    uneven.view = {300, 550};
    cases.push_back({"halfLineOver", uneven, 7, {300, 100000}});
    ListOptions narrow = Opts(1000);
    narrow.item = {120, 100};
    cases.push_back({"narrowItemsContentAsWideAsTheView", narrow, 6, {300, 100000}});
    return cases;
}

class PoolTest : public ScrollViewTest, public ::testing::WithParamInterface<PoolCase> {};

}  // namespace

TEST_P(PoolTest, PoolHoldsTheVisibleLinesPlusOneAndTheContentFitsEveryItem) {
    Build(GetParam().options);
    EXPECT_EQ(Views().size(), GetParam().views);
    EXPECT_EQ(content()->sizeDelta().x, GetParam().contentSize.x);
    EXPECT_EQ(content()->sizeDelta().y, GetParam().contentSize.y);
    // The first window: every view rendered once, for the first items in order.
    std::multiset<int> rendered;
    for (const auto& r : renders) rendered.insert(r.index);
    EXPECT_EQ(rendered, ShownIndices());
    EXPECT_EQ(renders.size(), GetParam().views);
    if (!GetParam().options.loop) {
        EXPECT_EQ(*ShownIndices().begin(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, PoolTest, ::testing::ValuesIn(PoolCases()),
                         [](const ::testing::TestParamInfo<PoolCase>& p) { return std::string(p.param.name); });

TEST_F(ScrollViewTest, ViewsAreReusedAndEachNewlyVisibleIndexIsRenderedOnceWhileScrolling) {
    ListOptions o;
    o.fixed = 3;
    o.item = {100, 100};
    o.space = {0, 10};
    o.margin = {0, 0, 7, 0};
    Build(o);
    const std::set<int64_t> pool = ViewIds();
    ASSERT_EQ(pool.size(), 18u);

    // Flings down the list, a wheel run and a drag back up, checked frame by frame.
    const int start = input->frame();
    int at = start;
    at += ScriptDrag({0, 400}, 6, kCentre, at) + 20;
    at += ScriptDrag({0, 500}, 4, {640, 200}, at) + 10;
    for (int i = 0; i < 30; ++i) input->Scroll(at + i, kCentre, {0, -1});
    at += 40;
    at += ScriptDrag({0, -300}, 10, kCentre, at);
    list->SetScrollSensitivity(37);
    float furthest = 0;
    for (int f = start; f < at + 120; ++f) {
        const std::multiset<int> before = ShownIndices();
        const size_t seen = renders.size();
        Frame(kDt);
        const std::multiset<int> after = ShownIndices();
        std::multiset<int> entered;
        std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::inserter(entered, entered.end()));
        std::multiset<int> rendered;
        for (size_t i = seen; i < renders.size(); ++i) rendered.insert(renders[i].index);
        ASSERT_EQ(rendered, entered) << "frame " << f;
        ASSERT_EQ(ViewIds(), pool) << "frame " << f;
        // The window: three items per line from the first line in view.
        const float p = Position();
        const int first = p < 0 ? 0 : static_cast<int>(std::floor(std::fabs(std::nearbyint(p) - 7) / 110));
        std::multiset<int> window;
        for (int i = first * 3; i < std::min(first * 3 + 18, 1000); ++i) window.insert(i);
        ASSERT_EQ(after, window) << "frame " << f << " at " << p;
        furthest = std::max(furthest, p);
    }
    EXPECT_GT(furthest, 1500);  // the script went through many lines
    for (const auto& r : renders) EXPECT_TRUE(pool.count(r.view)) << r.index;
}

TEST_F(ScrollViewTest, ScrollingByOneCellMovesOneViewToTheEnteringLineAndRendersItOnce) {
    ListOptions o;
    o.scrollSensitivity = 100;
    Build(o);
    const auto first = Views()[0];
    ASSERT_EQ(first->GetName(), "0");
    renders.clear();
    Wheel({0, -1});  // one wheel step down: 100 units, exactly one line
    EXPECT_EQ(Position(), 100);
    ASSERT_EQ(renders.size(), 1u);
    EXPECT_EQ(renders[0].index, 6);
    EXPECT_EQ(renders[0].view, first->GetInstanceID());
    EXPECT_EQ(first->GetName(), "6");
    EXPECT_EQ(RectTransform::Of(*first)->anchoredPosition(), (Vector2{150, -650}));
    Frames(5, kDt);  // no change, no render
    EXPECT_EQ(renders.size(), 1u);
}

TEST_F(ScrollViewTest, ChangingTheItemCountKeepsThePositionAndEveryRenderedIndexValid) {
    Build();
    SetPosition(5000);
    Frame(kDt);
    renders.clear();
    list->SetNumItems(10);
    for (int i = 0; i < 90; ++i) Frame(kDt);
    for (const auto& r : renders) EXPECT_LT(r.index, 10);
    EXPECT_NEAR(Position(), 500, 0.5f);  // the elastic edge brought it back to the end
    EXPECT_EQ(ShownIndices(), (std::multiset<int>{5, 6, 7, 8, 9}));
    EXPECT_EQ(content()->sizeDelta().y, 1000);

    renders.clear();
    list->SetNumItems(0);
    EXPECT_TRUE(ShownIndices().empty());
    EXPECT_TRUE(renders.empty());
    Frames(90, kDt);  // an empty content is view-sized: back to the top
    EXPECT_NEAR(Position(), 0, 0.5f);
    list->SetNumItems(2000);
    Frames(90, kDt);
    EXPECT_EQ(Views().size(), 6u);  // the pool never shrank below the window
    EXPECT_EQ(ShownIndices(), (std::multiset<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(ScrollViewTest, ALoopingListThatLosesItemsRendersOnlyItemsThatExist) {
    ListOptions o;
    o.items = 10;
    o.loop = true;
    o.movement = "Unrestricted";
    Build(o);
    SetPosition(-300);  // lines -3 to 2: items 7, 8, 9, 0, 1, 2
    Frame(kDt);
    ASSERT_EQ(ShownIndices(), (std::multiset<int>{7, 8, 9, 0, 1, 2}));
    renders.clear();
    list->SetNumItems(5);
    // Every view of the window is rendered again for its index in the shorter list.
    EXPECT_EQ(ShownIndices(), (std::multiset<int>{2, 3, 4, 0, 1, 2}));
    ASSERT_EQ(renders.size(), 6u);
    for (const auto& r : renders) EXPECT_LT(r.index, 5);
    renders.clear();
    list->SetNumItems(0);
    EXPECT_TRUE(ShownIndices().empty());
    EXPECT_TRUE(renders.empty());
}

TEST_F(ScrollViewTest, SettingsTakeEffectThroughTheirOperations) {
    ListOptions o;
    o.items = 3;
    Build(o);
    ASSERT_EQ(Views().size(), 3u);

    // Looping needs the whole pool.
    list->SetLoop(true);
    EXPECT_EQ(Views().size(), 6u);

    // RefreshList renders the window once more, on the same views.
    const auto pool = ViewIds();
    renders.clear();
    list->RefreshList();
    EXPECT_EQ(renders.size(), 6u);
    EXPECT_EQ(ViewIds(), pool);

    // A new template destroys the pool; its size is the new item size; the next count makes views of it.
    auto bigger = RectTransform::GetOrAdd(SceneObject::Create("Bigger"));
    bigger->SetParent(content()->transform(), false);
    bigger->SetSizeDelta({300, 250});
    list->SetPrefab(bigger);
    Frame(kDt);
    EXPECT_TRUE(Views().size() == 1 && Views()[0]->GetName() == "Bigger");  // only the (inactive) new template
    EXPECT_FALSE(bigger->sceneObject()->activeSelf());
    EXPECT_EQ(list->itemSize(), (Vector2{300, 250}));
    list->SetNumItems(3);
    EXPECT_EQ(Views().size(), 7u);  // the new template and the six views a loop needs
    list->SetLoop(false);

    // ResetList builds again from scratch: new views, sized for the new cell.
    renders.clear();
    list->ResetList();
    Frames(3, kDt);
    EXPECT_EQ(ViewIds().count(*pool.begin()), 0u);
    EXPECT_EQ(renders.size(), 3u);

    // Destroy clears both callbacks.
    list->SetOnValueChanged([](Vector2) {});
    list->Destroy();
    EXPECT_FALSE(list->onItemRender());
    EXPECT_FALSE(list->onValueChanged());
}

TEST_F(ScrollViewTest, TheBuildTurnsOffTheContentsFitterAndLayoutGroupAndDisablingKeepsThePool) {
    ListOptions o;
    o.fields = {{"m_NumItems", 50}};
    auto description = Description(o);
    // The content as an automatic list would have it: a vertical group sized by a fitter.
    auto& contentNode = description["objects"][0]["children"][0]["children"][0]["children"][0];
    ASSERT_EQ(contentNode["name"], "Content");
    contentNode["components"] = nlohmann::json::array(
        {nlohmann::json{{"component", "VerticalLayoutGroup"}, {"spacing", 33}},
         nlohmann::json{{"component", "ContentSizeFitter"}, {"verticalFit", "PreferredSize"}}});
    ui::SceneReader().Build(description);
    list = SceneObject::Find("List")->GetComponent<ScrollView>();
    Frames(3, kDt);
    auto group = content()->sceneObject()->GetComponent<ui::VerticalLayoutGroup>();
    auto fitter = content()->sceneObject()->GetComponent<ui::ContentSizeFitter>();
    EXPECT_FALSE(group->enabled());
    EXPECT_FALSE(fitter->enabled());
    Frames(2, kDt);
    EXPECT_EQ(content()->sizeDelta().y, 5000);
    EXPECT_EQ(RectTransform::Of(*Views()[1])->anchoredPosition(), (Vector2{150, -150}));

    SetPosition(1234);
    Frame(kDt);
    const auto pool = ViewIds();
    list->SetVelocity({0, 900});
    list->SetEnabled(false);
    EXPECT_EQ(list->velocity(), (Vector2{0, 0}));
    list->SetEnabled(true);
    Frame(kDt);
    EXPECT_EQ(ViewIds(), pool);
    EXPECT_EQ(Position(), 1234);
}

TEST_F(ScrollViewTest, TheDemosSceneShowsAHundredThousandItemsWithNineViews) {
    // demo/scroll-list/scroll_list.json: a viewport of 576 over cells of 64 + 8.
    const auto roots = ui::SceneDescription::LoadFile(std::string(SHELL_SOURCE_DIR) + "/demo/scroll-list/scroll_list.json");
    ASSERT_FALSE(roots.empty());
    list = SceneObject::Find("List")->GetComponent<ScrollView>();
    Frames(4, kDt);  // built in the second; the bar shows a frame after the content grew
    EXPECT_EQ(list->numItems(), 100000u);
    EXPECT_EQ(Views().size(), 9u);
    EXPECT_EQ(content()->sizeDelta().y, 64.0f * 100000 + 20 + 8.0f * 99999);
    EXPECT_TRUE(list->verticalScrollbar()->sceneObject()->activeSelf());
}
