/*
 * Turns the values of a scene description into typed C++ values and keeps the table that maps
 * component type names to their setters and methods. The FieldValue readers check the JSON and
 * throw a FormatException that starts with the value's position, so a reader that returns has a
 * value of the right form. References and listeners are resolved to live objects while the
 * description is read. The table fills itself on first use, and lookups try a type's own entries
 * before those of its bases, which are stored by name.
 */
#include "engine/ui/ComponentRegistry.h"

#include "engine/ui/Button.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/SceneDescription.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace engine::ui {

// ---- values ----

void FieldValue::Fail(const std::string& what) const { throw FormatException(mWhere + ": " + what); }

// There is no conversion: 1 or "true" is refused. Testing the type before `get` makes the error
// carry the position of the field.
bool FieldValue::Bool() const {
    if (!mValue.is_boolean()) Fail("true or false is expected");
    return mValue.get<bool>();
}

// Accepts whole numbers and fractions alike, so 3 and 3.0 read the same.
double FieldValue::Number() const {
    if (!mValue.is_number()) Fail("a number is expected");
    return mValue.get<double>();
}

std::string FieldValue::String() const {
    if (!mValue.is_string()) Fail("a text is expected");
    return mValue.get<std::string>();
}

namespace {
// Reads exactly `count` numbers: [1, 2, 3] fails where a Vector2 is wanted, with no padding or
// cutting. Fail throws, so the loop never sees a value that is not an array.
std::vector<float> Numbers(const FieldValue& v, size_t count, const char* what) {
    const auto& j = v.json();
    if (!j.is_array() || j.size() != count) v.Fail(std::string(what) + " is expected");
    std::vector<float> out;
    for (const auto& e : j) {
        if (!e.is_number()) v.Fail(std::string(what) + " is expected");
        out.push_back(e.get<float>());
    }
    return out;
}
}  // namespace

Vector2 FieldValue::Vec2() const {
    const auto n = Numbers(*this, 2, "[x, y]");
    return {n[0], n[1]};
}

Vector3 FieldValue::Vec3() const {
    const auto n = Numbers(*this, 3, "[x, y, z]");
    return {n[0], n[1], n[2]};
}

// A text goes through Color::Parse; anything else must be an array of four numbers. Alpha is
// therefore required in the array form, and the components are passed on without a clamp.
Color FieldValue::ColorValue() const {
    if (mValue.is_string()) {
        auto c = Color::Parse(mValue.get<std::string>());
        if (!c) Fail("a colour (\"#RRGGBB\", \"#RRGGBBAA\" or a colour name) is expected");
        return *c;
    }
    const auto n = Numbers(*this, 4, "a colour [r, g, b, a]");
    return {n[0], n[1], n[2], n[3]};
}

// Each key has two or four numbers: [0, 1] becomes a key at time 0 with value 1 and both tangents
// 0, while [0, 1, 2, 3] also sets the tangents to 2 and 3. Three numbers are refused. Keys are
// handed over in the order written, and an empty list gives a curve built from no keys.
AnimationCurve FieldValue::Curve() const {
    if (!mValue.is_array()) Fail("a curve [[time, value, inTangent, outTangent], ...] is expected");
    std::vector<Keyframe> keys;
    for (const auto& k : mValue) {
        if (!k.is_array() || (k.size() != 2 && k.size() != 4))
            Fail("a key [time, value] or [time, value, inTangent, outTangent] is expected");
        for (const auto& e : k)
            if (!e.is_number()) Fail("key values must be numbers");
        keys.emplace_back(k[0].get<float>(), k[1].get<float>(), k.size() == 4 ? k[2].get<float>() : 0.0f,
                          k.size() == 4 ? k[3].get<float>() : 0.0f);
    }
    return AnimationCurve(std::move(keys));
}

std::vector<std::string> FieldValue::Strings() const {
    if (!mValue.is_array()) Fail("a list of texts is expected");
    std::vector<std::string> out;
    for (const auto& e : mValue) {
        if (!e.is_string()) Fail("a list of texts is expected");
        out.push_back(e.get<std::string>());
    }
    return out;
}

// Null means no sprite and is accepted; a name that cannot be loaded is an error, so the two are
// never confused.
Ref<Sprite> FieldValue::SpriteValue() const {
    if (mValue.is_null()) return {};
    auto sprite = mReader.LoadSprite(String());
    if (!sprite) Fail("cannot read the sprite \"" + mValue.get<std::string>() + "\"");
    return sprite;
}

// Null gives an empty reference, while a path that leads nowhere throws. A caller that has ruled
// out null can therefore use the result without a check.
Ref<SceneObject> FieldValue::Object() const {
    if (mValue.is_null()) return {};
    // Each test guards the next one: the member is looked up only in an object, and read only when
    // it exists.
    if (!mValue.is_object() || !mValue.contains("ref") || !mValue["ref"].is_string())
        Fail("a reference {\"ref\": \"path\"} is expected");
    const std::string path = mValue["ref"].get<std::string>();
    auto go = mReader.Resolve(path, mOwner);
    if (!go) Fail("no object at \"" + path + "\"");
    return go;
}

// Returns the first live component of the object that passes `accept`. The optional "component"
// entry narrows the choice by type name, for an object with several components that would fit:
// {"ref": "a", "component": "Image"} passes over the ones that are not an Image.
Ref<Component> FieldValue::ComponentRef(const std::function<bool(const Component&)>& accept) const {
    if (mValue.is_null()) return {};
    // Cannot be empty here, as null has returned above and Object throws on the rest.
    auto go = Object();
    const ComponentType* named = nullptr;
    if (mValue.contains("component")) {
        if (!mValue["component"].is_string()) Fail("\"component\" must be a type name");
        named = ComponentRegistry::Find(mValue["component"].get<std::string>());
        // An unknown name has to stop here: a null `named` means that no type was asked for, so
        // the search below would accept a component of another type.
        if (!named) Fail("unknown component type \"" + mValue["component"].get<std::string>() + "\"");
    }
    for (const auto& c : go->components())
        if (!c->IsDestroyed() && accept(*c) && (!named || named->is(*c))) return Ref<Component>(c);
    Fail("the object at \"" + mValue["ref"].get<std::string>() + "\" has no such component");
}

// Resolves target, component and method while reading, so a wrong name fails at load and not when
// the event fires. One bad entry throws and the whole list is dropped; an empty list is valid.
std::vector<std::function<void()>> FieldValue::Listeners() const {
    if (!mValue.is_array()) Fail("a list of listeners [{\"target\", \"component\", \"method\"}] is expected");
    std::vector<std::function<void()>> out;
    for (const auto& l : mValue) {
        if (!l.is_object() || !l.contains("target") || !l.contains("component") || !l.contains("method") ||
            !l["component"].is_string() || !l["method"].is_string())
            Fail("a listener needs \"target\", \"component\" and \"method\"");
        const FieldValue target = Sub(l["target"], "target");
        // A target that is not a text becomes an empty reference, so it ends in the same error as
        // a path that finds nothing.
        auto go = target.json().is_string() ? mReader.Resolve(target.json().get<std::string>(), mOwner) : Ref<SceneObject>();
        if (!go) Fail("no listener target at " + l["target"].dump());
        const std::string typeName = l["component"].get<std::string>(), methodName = l["method"].get<std::string>();
        const ComponentType* type = ComponentRegistry::Find(typeName);
        if (!type) Fail("unknown component type \"" + typeName + "\"");
        const auto* method = ComponentRegistry::FindMethod(*type, methodName);
        if (!method) Fail(typeName + " has no method \"" + methodName + "\"");
        // With several components of the type on the target, the first live one is taken.
        Ref<Component> component;
        for (const auto& c : go->components())
            if (!c->IsDestroyed() && type->is(*c)) {
                component = Ref<Component>(c);
                break;
            }
        if (!component) Fail("the listener target has no " + typeName);
        // Weak: the event's owner may be referenced by the target, and a cycle of handles would
        // keep both alive.
        std::weak_ptr<Component> weak = component.shared();
        // Copied, because `method` points into the registry and registering the type again under
        // its name would replace what it points to.
        auto call = *method;
        // The locked handle keeps the component alive for the length of the call. A target that is
        // gone or destroyed is passed over silently, so listeners need not be removed when it
        // goes.
        out.push_back([weak, call] {
            if (auto c = weak.lock(); c && !c->IsDestroyed()) call(*c);
        });
    }
    return out;
}

// ---- the registry ----

namespace {

std::map<std::string, ComponentType>& Types();

// Declared ahead, as Types calls it while the body needs ComponentRegistry, which comes back to
// Types.
void RegisterEngineTypes(std::map<std::string, ComponentType>& types);

std::map<std::string, ComponentType>& Types() {
    static std::map<std::string, ComponentType> types;
    static bool registered = false;
    if (!registered) {
        // Set before the types are registered, because Add calls Types again. With the flag still
        // false that inner call would start registering anew and never end.
        registered = true;
        RegisterEngineTypes(types);
    }
    // A std::map keeps its nodes in place, so references from Add and pointers from Find stay
    // valid while more types are inserted.
    return types;
}

template <class E>
using Names = std::vector<std::pair<std::string, E>>;

}  // namespace

namespace internal {
// Declared outside the unnamed namespace, where it would have internal linkage and could not be
// matched with a definition in another source file.
void RegisterLayoutTypes();  // LayoutTypes.cpp
}

namespace {

// The strings are the names a scene description uses, so changing one breaks the descriptions that
// contain it. Bases are given by name and looked up only when a field or method is searched, so a
// type may be registered before its base. The map parameter has no name because the registrations
// go through ComponentRegistry.
void RegisterEngineTypes(std::map<std::string, ComponentType>&) {
    using R = ComponentRegistry;
    R::Register<RectTransform>("RectTransform")
        .Property("anchorMin", &RectTransform::SetAnchorMin)
        .Property("anchorMax", &RectTransform::SetAnchorMax)
        .Property("pivot", &RectTransform::SetPivot)
        .Property("sizeDelta", &RectTransform::SetSizeDelta)
        .Property("anchoredPosition", &RectTransform::SetAnchoredPosition)
        .Property("offsetMin", &RectTransform::SetOffsetMin)
        .Property("offsetMax", &RectTransform::SetOffsetMax)
        .Property("localScale", &RectTransform::SetLocalScale);
    R::Register<Camera>("Camera").Property("orthographicSize", &Camera::SetOrthographicSize);
    R::Register<Canvas>("Canvas")
        .Enum("renderMode", &Canvas::SetRenderMode,
              Names<RenderMode>{{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                                {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera}})
        .Property("worldCamera", &Canvas::SetWorldCamera)
        .Property("referenceResolution", &Canvas::SetReferenceResolution)
        .Property("matchWidthOrHeight", &Canvas::SetMatchWidthOrHeight)
        .Property("scaleFactor", &Canvas::SetScaleFactor)
        .Property("sortingOrder", &Canvas::SetSortingOrder)
        .Property("overrideSorting", &Canvas::SetOverrideSorting);
    R::Register<EventSystem>("EventSystem").Property("pixelDragThreshold", &EventSystem::SetPixelDragThreshold);
    // Holds the fields shared by Image and TextGraphic, which extend it, so they are not repeated
    // there.
    R::Register<Graphic>("Graphic")
        .Property("color", &Graphic::SetColor)
        .Property("raycastTarget", &Graphic::SetRaycastTarget);
    R::Register<Image>("Image")
        .Extends("Graphic")
        .Property("sprite", &Image::SetSprite)
        .Enum("type", &Image::SetType, Names<Image::Type>{{"Simple", Image::Type::Simple}, {"Filled", Image::Type::Filled}})
        .Enum("fillMethod", &Image::SetFillMethod,
              Names<Image::FillMethod>{{"Horizontal", Image::FillMethod::Horizontal},
                                       {"Vertical", Image::FillMethod::Vertical}})
        .Property("fillOrigin", &Image::SetFillOrigin)
        .Property("fillAmount", &Image::SetFillAmount);
    // The texts on the left are matched by name and not by the number of the enumerator, so
    // reordering the enum does not change what a description means.
    const Names<TextAnchor> anchors{{"UpperLeft", TextAnchor::UpperLeft},     {"UpperCenter", TextAnchor::UpperCenter},
                                    {"UpperRight", TextAnchor::UpperRight},   {"MiddleLeft", TextAnchor::MiddleLeft},
                                    {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
                                    {"LowerLeft", TextAnchor::LowerLeft},     {"LowerCenter", TextAnchor::LowerCenter},
                                    {"LowerRight", TextAnchor::LowerRight}};
    R::Register<TextGraphic>("TextGraphic")
        .Extends("Graphic")
        .Property("text", &TextGraphic::SetText)
        .Property("font", &TextGraphic::SetFont)
        .Property("fontSize", &TextGraphic::SetFontSize)
        .Enum("fontStyle", &TextGraphic::SetFontStyle,
              Names<FontStyle>{{"Normal", FontStyle::Normal}, {"Bold", FontStyle::Bold}, {"Italic", FontStyle::Italic},
                               {"BoldAndItalic", FontStyle::BoldAndItalic}})
        .Enum("alignment", &TextGraphic::SetAlignment, anchors)
        .Property("lineSpacing", &TextGraphic::SetLineSpacing)
        .Enum("horizontalOverflow", &TextGraphic::SetHorizontalOverflow,
              Names<HorizontalWrapMode>{{"Wrap", HorizontalWrapMode::Wrap}, {"Overflow", HorizontalWrapMode::Overflow}})
        .Enum("verticalOverflow", &TextGraphic::SetVerticalOverflow,
              Names<VerticalWrapMode>{{"Truncate", VerticalWrapMode::Truncate}, {"Overflow", VerticalWrapMode::Overflow}});
    // A "color" set on a Text is found in two steps, through TextGraphic and then Graphic.
    R::Register<Text>("Text").Extends("TextGraphic").Property("supportRichText", &Text::SetSupportRichText);
    R::Register<RichTextLabel>("RichTextLabel").Extends("TextGraphic");
    R::Register<Selectable>("Selectable")
        .Property("interactable", &Selectable::SetInteractable)
        .Property("targetGraphic", &Selectable::SetTargetGraphic);
    R::Register<Button>("Button").Extends("Selectable").Event("onClick", &Button::onClick);
    // "isOn" uses the setter without notification, so applying a description does not raise the
    // value-changed event.
    R::Register<Toggle>("Toggle")
        .Extends("Selectable")
        .Property("isOn", &Toggle::SetIsOnWithoutNotify)
        .Property("graphic", &Toggle::SetGraphic);
    // One table for Slider and Scrollbar, so that both accept the same direction names.
    const Names<SlideDirection> directions{{"LeftToRight", SlideDirection::LeftToRight},
                                           {"RightToLeft", SlideDirection::RightToLeft},
                                           {"BottomToTop", SlideDirection::BottomToTop},
                                           {"TopToBottom", SlideDirection::TopToBottom}};
    // "value" is set without notification but is constrained to the range held at that moment. If
    // the range is 0 to 1 and "value" 5 is applied before "maxValue" 10, the slider ends at 1, so
    // the range has to come first. The range setters themselves do notify when they change the
    // value.
    R::Register<Slider>("Slider")
        .Extends("Selectable")
        .Property("minValue", &Slider::SetMinValue)
        .Property("maxValue", &Slider::SetMaxValue)
        .Property("wholeNumbers", &Slider::SetWholeNumbers)
        .Property("value", &Slider::SetValueWithoutNotify)
        .Enum("direction", &Slider::SetDirection, directions)
        .Property("fillRect", &Slider::SetFillRect)
        .Property("handleRect", &Slider::SetHandleRect);
    R::Register<Scrollbar>("Scrollbar")
        .Extends("Selectable")
        .Property("handleRect", &Scrollbar::SetHandleRect)
        .Enum("direction", &Scrollbar::SetDirection, directions)
        .Property("numberOfSteps", &Scrollbar::SetNumberOfSteps)
        .Property("size", &Scrollbar::SetSize)
        .Property("value", &Scrollbar::SetValueWithoutNotify);
    // Part of the same first-use step, so the layout types are present before the first lookup
    // returns.
    internal::RegisterLayoutTypes();
}

}  // namespace

// Starts from an empty type even if the name exists: registering a name twice leaves only the
// second set of fields and methods, not a mixture.
ComponentType& ComponentRegistry::Add(const std::string& name) {
    auto& types = Types();
    ComponentType& type = types[name];
    type = ComponentType{};
    type.name = name;
    return type;
}

// Gives null for an unknown name and leaves the error to the caller, which knows the position in
// the description.
const ComponentType* ComponentRegistry::Find(const std::string& name) {
    auto& types = Types();
    auto it = types.find(name);
    return it == types.end() ? nullptr : &it->second;
}

// Searches the type's own fields, then each base in turn with that base's own bases. A field of
// the derived type therefore hides one of the same name below it, and the first base listed wins
// over later ones. A base name that is not registered is skipped. The bases must not form a
// circle, as the recursion has no other end.
const ComponentType::Setter* ComponentRegistry::FindField(const ComponentType& type, const std::string& field) {
    if (auto it = type.fields.find(field); it != type.fields.end()) return &it->second;
    for (const auto& base : type.bases)
        if (const ComponentType* b = Find(base))
            if (const auto* s = FindField(*b, field)) return s;
    return nullptr;
}

// Follows the same order as FindField, so a listener may name a type and call a method that one of
// its bases registered.
const std::function<void(Component&)>* ComponentRegistry::FindMethod(const ComponentType& type, const std::string& method) {
    if (auto it = type.methods.find(method); it != type.methods.end()) return &it->second;
    for (const auto& base : type.bases)
        if (const ComponentType* b = Find(base))
            if (const auto* m = FindMethod(*b, method)) return m;
    return nullptr;
}

}  // namespace engine::ui
