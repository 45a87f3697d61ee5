/*
 * Builds a scene from JSON, copies part of its tree with Instantiate and checks that the copy is
 * complete and independent. Components are recreated from their scene description, while rectangle
 * values come from the live object. References to objects within the copied tree must be
 * redirected to their copies, and those leading out of it must keep their target. The fixture
 * registers the test component first, since the reader finds components, fields and methods by
 * name.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/core/Console.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Instantiate.h"
#include "engine/ui/SceneDescription.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace engine::ui;

namespace {

// References of every kind a copy must carry over, and what Awake saw.
class Holder : public GameComponent {
public:
    Ref<SceneObject> inside;   // a rooted path into the copied tree
    Ref<Text> label;           // a path relative to the holder
    Ref<SceneObject> outside;  // an object outside the copied tree
    // Becomes true only if label was already assigned when Awake ran, so it records the order of
    // the two steps.
    bool fieldsBeforeAwake = false;
    int pings = 0;
    void Ping() { ++pings; }

protected:
    void Awake() override { fieldsBeforeAwake = static_cast<bool>(label); }
};

// Template names its own child by a rooted path, "Canvas/Template/Label". Looking that path up
// again for a copy would lead back to the original, so this reference tests the redirection.
// Template and Hidden are inactive to show that the active flag is copied at both levels.
const char* kScene = R"({"objects": [
  {"name": "Canvas", "components": [{"component": "Canvas"}], "children": [
    {"name": "Outside", "rect": {}, "components": [{"component": "Holder"}]},
    {"name": "Template", "active": false,
     "rect": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "sizeDelta": [120, 40], "anchoredPosition": [5, -6]},
     "components": [{"component": "Image", "color": "#FF0000"},
                    {"component": "Holder", "inside": {"ref": "Canvas/Template/Label"}, "label": {"ref": "./Label"},
                     "outside": {"ref": "Canvas/Outside"}},
                    {"component": "Button", "onClick": [{"target": "Canvas/Outside", "component": "Holder", "method": "Ping"}]}],
     "children": [{"name": "Label", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-4, -4]},
                   "components": [{"component": "Text", "text": "hello"}]},
                  {"name": "Hidden", "active": false, "rect": {}}]},
    {"name": "Parent", "rect": {"sizeDelta": [300, 300]}}]}]})";

class InstantiateTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Has to come before Build: the JSON refers to Holder, its three fields and Ping by these
        // strings.
        ComponentRegistry::Register<Holder>("Holder")
            .Field("inside", &Holder::inside)
            .Field("label", &Holder::label)
            .Field("outside", &Holder::outside)
            .Method("Ping", &Holder::Ping);
        SceneReader().Build(nlohmann::json::parse(kScene));
        auto canvas = SceneObject::Find("Canvas");
        outside = canvas->transform()->Find("Outside")->sceneObject();
        // Searching from the canvas transform reaches Template although it is inactive.
        original = canvas->transform()->Find("Template")->sceneObject();
        parent = canvas->transform()->Find("Parent");
    }
    static Ref<SceneObject> Child(const Ref<SceneObject>& go, const char* name) {
        auto t = go->transform()->Find(name);
        // A missing child gives an empty Ref instead of a dereference of null.
        return t ? t->sceneObject() : Ref<SceneObject>();
    }
    Ref<SceneObject> outside, original;
    Ref<Transform> parent;
};

}  // namespace

TEST_F(InstantiateTest, CopiesTheTreeRectanglesAndDescribedComponentsWithReferencesIntoTheCopy) {
    auto copy = Instantiate(original, parent, false);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(SameObject(copy, original));
    EXPECT_EQ(copy->GetName(), "Template");
    EXPECT_TRUE(SameObject(copy->transform()->parent(), parent));
    EXPECT_FALSE(copy->activeSelf());  // as the template is
    auto rt = RectTransform::Of(*copy);
    EXPECT_EQ(rt->sizeDelta(), (Vector2{120, 40}));
    EXPECT_EQ(rt->anchorMin(), (Vector2{0, 1}));
    EXPECT_EQ(rt->pivot(), (Vector2{0, 1}));
    EXPECT_EQ(rt->anchoredPosition(), (Vector2{5, -6}));  // kept in the new parent
    EXPECT_EQ(RectTransform::Of(*Child(copy, "Label"))->sizeDelta(), (Vector2{-4, -4}));
    EXPECT_FALSE(Child(copy, "Hidden")->activeSelf());
    EXPECT_EQ(copy->GetComponent<Image>()->color(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(Child(copy, "Label")->GetComponent<Text>()->text(), "hello");

    // The copy starts inactive like its template, so it is switched on before the result of Awake
    // is read.
    copy->SetActive(true);
    auto holder = copy->GetComponent<Holder>();
    ASSERT_TRUE(holder);
    EXPECT_TRUE(holder->fieldsBeforeAwake);
    EXPECT_TRUE(SameObject(holder->inside, Child(copy, "Label")));
    EXPECT_TRUE(SameObject(holder->label, Child(copy, "Label")->GetComponent<Text>()));
    EXPECT_TRUE(SameObject(holder->outside, outside));
    // The copied button keeps its listener, and because Outside is not part of the copied tree,
    // the click counts on the one shared Holder.
    copy->GetComponent<Button>()->onClick().Invoke();
    EXPECT_EQ(outside->GetComponent<Holder>()->pings, 1);

    // Changes to the copy stay in the copy.
    Child(copy, "Label")->GetComponent<Text>()->SetText("changed");
    EXPECT_EQ(Child(original, "Label")->GetComponent<Text>()->text(), "hello");
}

TEST_F(InstantiateTest, LiveRectangleValuesCountAndComponentsMadeByCodeAreLeftOutWithAWarning) {
    // The description still says 120 by 40, so finding 50 by 60 in the copy proves that the size
    // was read from the live rectangle.
    RectTransform::Of(*original)->SetSizeDelta({50, 60});
    // This Holder is absent from the JSON, unlike the one on Template. The copy therefore lacks it
    // and a warning names object and component, while Template's own Holder is carried over.
    Child(original, "Label")->AddComponent<Holder>();
    ScopedConsoleCapture console;
    auto copy = Instantiate(original, {}, true);
    EXPECT_TRUE(console.Contains(LogType::Warning, "Label Holder"));
    EXPECT_FALSE(Child(copy, "Label")->GetComponent<Holder>());
    EXPECT_TRUE(copy->GetComponent<Holder>());  // the described one is there
    EXPECT_EQ(RectTransform::Of(*copy)->sizeDelta(), (Vector2{50, 60}));
    EXPECT_FALSE(copy->transform()->parent());  // no parent: a root object

    EXPECT_THROW(Instantiate(Ref<SceneObject>(), parent), ArgumentNullException);
    // The Ref variable outlives the object but now counts as null, so a destroyed original is
    // refused with the same exception as an empty Ref.
    DestroyImmediate(original);
    EXPECT_THROW(Instantiate(original, parent), ArgumentNullException);
}
