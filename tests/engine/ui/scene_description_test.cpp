/*
 * Builds scenes from JSON text through SceneReader, SceneDescription and SceneManager and checks
 * the objects that come out. A small screen component is registered under the names the JSON uses,
 * so that a description can set its fields, call its setter and wire its click method. The fixture
 * does this before each test, ahead of the first build. One shared scene text serves both the
 * direct build and the load from a file; the tests for faults and placement bring their own short
 * descriptions.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "UiTestSupport.h"
#include "engine/core/Console.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/SceneDescription.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace engine::ui;
using nlohmann::json;

namespace {

// Stands for a screen component of the code outside the engine: references set by the scene.
class TestScreen : public GameComponent {
public:
    Ref<SceneObject> page;
    Ref<Image> bar;
    Ref<Text> caption;
    Ref<Button> button;
    std::vector<std::string> captions;
    AnimationCurve curve;
    float speed = 0;
    // Taken once in Awake, so it stays false if the references are wired any later than that.
    bool pageSetBeforeAwake = false;
    int clicks = 0;
    void SetSpeed(float s) { speed = s; }
    void OnClickOk() { ++clicks; }

protected:
    void Awake() override { pageSetBeforeAwake = static_cast<bool>(page) && static_cast<bool>(bar); }
};

// Adds nothing of its own: the values the scene gives it must arrive through the registration of
// its base, and lookups by the base type must find it too.
class FancyScreen : public TestScreen {};

// Field names a member the reader fills, Property a setter it calls, and Method a function that an
// onClick entry can name. Runs for each test, so a full run registers the same names several times
// in one process.
void RegisterScreens() {
    ComponentRegistry::Register<TestScreen>("Screen")
        .Field("page", &TestScreen::page)
        .Field("bar", &TestScreen::bar)
        .Field("caption", &TestScreen::caption)
        .Field("button", &TestScreen::button)
        .Field("captions", &TestScreen::captions)
        .Field("curve", &TestScreen::curve)
        .Property("speed", &TestScreen::SetSpeed)
        .Method("OnClickOk", &TestScreen::OnClickOk);
    ComponentRegistry::Register<FancyScreen>("FancyScreen").Extends("Screen");
}

// References run both ways: the button under Canvas names Logic, a root that comes later, and
// Logic names objects under Canvas, some of them in the inactive Privacy page. They can't all be
// resolved on a single walk in document order. The onClick entry asks for a "Screen" and must be
// satisfied by the FancyScreen on Logic. Tests pick roots by index, so the order Canvas, Logic,
// Events matters.
const char* kScene = R"({"objects": [
  {"name": "Canvas", "components": [{"component": "Canvas"}], "children": [
    {"name": "Bar", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [200, 20]},
     "components": [{"component": "Image", "type": "Filled", "fillAmount": 0.5, "color": "#FF8000"}]},
    {"name": "Pages", "children": [
      {"name": "Privacy", "active": false, "children": [
        {"name": "Ok", "rect": {"sizeDelta": [100, 40]},
         "components": [{"component": "Image"},
                        {"component": "Button", "onClick": [{"target": "Logic", "component": "Screen", "method": "OnClickOk"}]}],
         "children": [{"name": "Label", "components": [{"component": "Text", "text": "同意", "alignment": "MiddleCenter"}]}]}]}]}]},
  {"name": "Logic", "components": [
    {"component": "FancyScreen", "page": {"ref": "Canvas/Pages/Privacy"}, "bar": {"ref": "Canvas/Bar"},
     "caption": {"ref": "Canvas/Pages/Privacy/Ok/Label"}, "button": {"ref": "Canvas/Pages/Privacy/Ok"},
     "captions": ["a", "b"], "curve": [[0, 1], [1, 0.5, 0, 0]], "speed": 2.5}]},
  {"name": "Events", "components": [{"component": "EventSystem", "pixelDragThreshold": 5}]}]})";

class SceneDescriptionTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        RegisterScreens();
    }
};

}  // namespace

TEST_F(SceneDescriptionTest, BuildsComponentsSetsFieldsAndWiresReferencesBeforeAwake) {
    SceneReader reader;
    const auto roots = reader.Build(json::parse(kScene));
    ASSERT_EQ(roots.size(), 3u);
    auto screen = roots[1]->GetComponent<FancyScreen>();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->pageSetBeforeAwake);
    EXPECT_EQ(screen->page->GetName(), "Privacy");
    EXPECT_FALSE(screen->page->activeSelf());
    EXPECT_EQ(screen->bar->fillAmount(), 0.5f);
    EXPECT_EQ(screen->bar->type(), Image::Type::Filled);
    EXPECT_EQ(screen->bar->color(), (Color::FromRgba8(255, 128, 0)));
    EXPECT_EQ(screen->caption->text(), "同意");
    EXPECT_EQ(screen->caption->alignment(), TextAnchor::MiddleCenter);
    EXPECT_EQ(screen->captions, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(screen->curve.length(), 2);
    // Time 0.5 lies midway between the keys (0, 1) and (1, 0.5), and the expected value is their
    // mean, (1 + 0.5) / 2 = 0.75. The first key is written without tangents, the second with two
    // zeros.
    EXPECT_FLOAT_EQ(screen->curve.Evaluate(0.5f), 0.75f);
    EXPECT_EQ(screen->speed, 2.5f);
    EXPECT_EQ(roots[2]->GetComponent<EventSystem>()->pixelDragThreshold(), 5);
    // Below a UI element every object is one; "Pages" has no rect of its own but gets one.
    EXPECT_TRUE(RectTransform::Of(*screen->page->parentObject()));
    // Logic has no rect and no UI element above it, so it keeps a plain transform.
    EXPECT_FALSE(RectTransform::Of(*roots[1]));
    // Corner 2 is the upper right one. Bar's anchors and pivot are at the lower left, so its right
    // edge lies at 0 + 200.
    EXPECT_NEAR(screen->bar->rectTransform()->GetWorldCorners()[2].x, 200, 1e-3f);

    // The persistent listener calls the screen's method; a click reaches it once the page shows.
    screen->page->SetActive(true);
    Frame();
    auto events = roots[2]->GetComponent<EventSystem>();
    // Ok names no anchors and so sits at the centre of the 1280x720 screen, (640, 360); being
    // 100x40, it covers x 590..690 and y 340..380.
    events->ProcessEvent({PointerInputEvent::Kind::Press, kMouseLeft, {640, 360}, {}});
    events->ProcessEvent({PointerInputEvent::Kind::Release, kMouseLeft, {640, 360}, {}});
    EXPECT_EQ(screen->clicks, 1);
    EXPECT_EQ(screen->button->onClick().GetPersistentEventCount(), 1u);
    screen->button->onClick().RemoveAllListeners();  // persistent listeners stay
    screen->button->onClick().Invoke();
    // One click plus one direct Invoke; a count of 1 would mean that RemoveAllListeners had
    // dropped the wired call too.
    EXPECT_EQ(screen->clicks, 2);
}

TEST_F(SceneDescriptionTest, BadDescriptionsNameTheFaultAndLeaveNothingBehind) {
    // The message is only a part that must occur in the error text, so "A: Image.color: a colour"
    // leaves the rest of the wording free. The last three cases give numbers outside a 32-bit int:
    // 1e20, -1e12 and 3e9. The 3e9 is the third of four padding numbers, and the error must name
    // it as padding.top.
    const struct {
        const char* description;
        const char* message;
    } cases[] = {
        {R"({"objects": [{"name": "A", "components": [{"component": "Nope"}]}]})", "A: unknown component type \"Nope\""},
        {R"({"objects": [{"name": "A", "components": [{"component": "Image", "fillAmout": 1}]}]})",
         "A: Image has no field \"fillAmout\""},
        {R"({"objects": [{"name": "A", "components": [{"component": "Image", "fillAmount": "full"}]}]})",
         "A: Image.fillAmount: a number is expected"},
        {R"({"objects": [{"name": "A", "components": [{"component": "Image", "type": "Sliced"}]}]})",
         "A: Image.type: unknown value \"Sliced\""},
        {R"({"objects": [{"name": "A", "components": [{"component": "Screen", "page": {"ref": "A/Missing"}}]}]})",
         "A: Screen.page: no object at \"A/Missing\""},
        {R"({"objects": [{"name": "A", "components": [{"component": "Screen", "bar": {"ref": "A"}}]}]})",
         "A: Screen.bar: the object at \"A\" has no such component"},
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "rect": [1]}]}]})", "A/B: \"rect\" must be an object"},
        {R"({"objects": [{"name": "A", "components": [{"component": "Image", "color": "#12"}]}]})",
         "A: Image.color: a colour"},
        {R"({"things": []})", "description: {\"objects\": [...]} is expected"},
        // Whole numbers a field cannot hold (converting them would be undefined).
        {R"({"objects": [{"name": "A", "components": [{"component": "Canvas", "sortingOrder": 1e20}]}]})",
         "A: Canvas.sortingOrder: a whole number from -2147483648 to 2147483647 is expected"},
        {R"({"objects": [{"name": "A", "components": [{"component": "Image", "type": -1e12}]}]})",
         "A: Image.type: a whole number from"},
        {R"({"objects": [{"name": "A", "components": [{"component": "VerticalLayoutGroup", "padding": [0, 0, 3e9, 0]}]}]})",
         "A: VerticalLayoutGroup.padding.top: a whole number from"},
    };
    for (const auto& c : cases) {
        SceneReader reader;
        try {
            reader.Build(json::parse(c.description));
            // Reached only when Build returns normally; the failure is recorded and the loop goes
            // on with the remaining cases.
            ADD_FAILURE() << "no error for " << c.description;
        } catch (const FormatException& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        // The root in these descriptions is called A, so finding it here means that a failed build
        // left objects in the scene, which would also upset the cases after it.
        EXPECT_FALSE(SceneObject::Find("A")) << c.description;
    }
    // The file form reports one console error and builds nothing.
    ScopedConsoleCapture capture;
    // A missing file gives an empty result where Build would throw for a bad description, so a
    // caller has to look at the result or the console.
    EXPECT_TRUE(SceneDescription::LoadFile(dir().path().string() + "/none.json").empty());
    EXPECT_EQ(capture.Count(LogType::Error), 1u);
}

TEST_F(SceneDescriptionTest, DescribedScenesLoadThroughTheSceneManagerAndTemplatesBuildUnderAParent) {
    const auto file = dir().path() / "screen.json";
    {
        // The inner scope closes the stream, which writes out the buffered text before the scene
        // is loaded from that path.
        std::ofstream out(file);
        out << kScene;
    }
    SceneDescription::RegisterScene("Launch", file.string());
    SceneManager::LoadScene("Launch");
    Frame();
    auto logic = SceneObject::Find("Logic");
    ASSERT_TRUE(logic);
    EXPECT_TRUE(logic->GetComponent<TestScreen>()->bar);

    // The same item description built twice under a content object: two independent copies.
    const json item = json::parse(R"({"objects": [{"name": "Item", "rect": {"sizeDelta": [50, 10]},
        "components": [{"component": "Text", "text": "row"}, {"component": "Screen", "caption": {"ref": "."}}]}]})");
    // Bar is nested under Canvas but is found by its bare name. It has no children in the scene
    // text, so the count of 2 at the end is the two items alone.
    auto content = SceneObject::Find("Bar");
    ASSERT_TRUE(content);
    SceneReader reader;
    auto first = reader.BuildUnder(item, content->transform());
    auto second = reader.BuildUnder(item, content->transform());
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(SameObject(first[0]->parentObject(), content));
    EXPECT_FALSE(SameObject(first[0], second[0]));
    // The path "." means the object that holds the component. The second copy is checked because
    // its caption would point at the first copy's Text if references were shared.
    EXPECT_TRUE(SameObject(second[0]->GetComponent<TestScreen>()->caption, second[0]->GetComponent<Text>()));
    EXPECT_EQ(content->children().size(), 2u);
}

TEST_F(SceneDescriptionTest, ElementsWithoutAnchoredPositionSitAtTheirAnchors) {
    // The parent's pivot is its lower-left corner; the children name no anchored position.
    const auto roots = SceneReader().Build(json::parse(R"({"objects": [
      {"name": "Canvas", "components": [{"component": "Canvas"}], "children": [
        {"name": "Panel", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [200, 100],
                                   "anchoredPosition": [40, 30]},
         "children": [{"name": "Fill", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
                      {"name": "Centre", "rect": {"sizeDelta": [20, 10]}},
                      {"name": "Placed", "localPosition": [5, 6, 0]}]}]}]})"));
    auto panel = roots.at(0)->transform()->Find("Panel");
    Canvas::ForceUpdateCanvases();
    // Both end at (100, 50), the centre of the 200x100 panel measured from its lower-left pivot:
    // Fill because its anchors span the panel and its pivot is in the middle, Centre because its
    // anchors default to the middle. A local position left at (0, 0) would show up as an anchored
    // position of (-100, -50).
    for (const char* name : {"Fill", "Centre"}) {
        auto rt = panel->Find(name)->GetComponent<RectTransform>();
        EXPECT_EQ(rt->anchoredPosition(), (Vector2{0, 0})) << name;
        uitest::ExpectNear(rt->localPosition(), {100, 50}, name);
    }
    // An object that gives its local position keeps it.
    uitest::ExpectNear(panel->Find("Placed")->GetComponent<Transform>()->localPosition(), {5, 6}, "Placed");
}
