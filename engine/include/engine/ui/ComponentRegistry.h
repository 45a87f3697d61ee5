// Component types that scene descriptions can create by name, with the named fields a
// description can set on them. The engine registers its own UI components; code outside the
// engine (the shell's screens and buttons) registers its components the same way, before the
// first description that uses them is built:
//
//   engine::ui::ComponentRegistry::Register<LoadView>("LoadView")
//       .Field("mProgressImg", &LoadView::mProgressImg)            // Ref<Image>: {"ref": "path"}
//       .Field("mProbhibitPage", &LoadView::mProbhibitPage)        // Ref<SceneObject>
//       .Property("speed", &LoadView::SetSpeed)                    // a setter taking the value
//       .Method("OnClickCancel", &LoadView::OnClickCancel);        // target of event listeners
//   engine::ui::ComponentRegistry::Register<ButtonScale>("ButtonScale").Extends("ButtonBase");
//
// A description names the type of each component entry with "component" (see SceneDescription.h).
//
// Value forms (JSON): numbers, bools, texts; [x, y] and [x, y, z] vectors; colours as "#RRGGBB",
// "#RRGGBBAA" or [r, g, b, a] in 0..1; curves as [[time, value, inTangent, outTangent], ...];
// lists of texts; enums by name or number; sprites as a PNG path relative to the description;
// references as {"ref": "Root/Child/Grandchild"} (from a root of the description), {"ref": "."}
// (the component's own object) or {"ref": "./Child"} (below it), with "component": "TypeName"
// for a component-typed field of a general type; parameterless events as a list of
// {"target": path, "component": "TypeName", "method": "Name"} (persistent listeners).
// Registration and use: main thread only.
#pragma once

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Exceptions.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/AnimationCurve.h"
#include "engine/ui/Geometry.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiEvent.h"

namespace engine::ui {

class SceneReader;

// One field's value in a description, with what it needs to resolve references. Errors name the
// object and field: "Canvas/Bar: Image.fillAmount: a number is expected".
class FieldValue {
public:
    FieldValue(const nlohmann::json& value, SceneReader& reader, const Ref<SceneObject>& owner, std::string where)
        : mValue(value), mReader(reader), mOwner(owner), mWhere(std::move(where)) {}

    const nlohmann::json& json() const noexcept { return mValue; }
    const Ref<SceneObject>& owner() const noexcept { return mOwner; }
    [[noreturn]] void Fail(const std::string& what) const;

    bool Bool() const;
    double Number() const;
    std::string String() const;
    Vector2 Vec2() const;
    Vector3 Vec3() const;
    Color ColorValue() const;
    AnimationCurve Curve() const;
    std::vector<std::string> Strings() const;
    Ref<Sprite> SpriteValue() const;
    // The object of a reference; null for JSON null.
    Ref<SceneObject> Object() const;
    // The component of a reference: of type `typeName` when given in the value ("component"),
    // else the first that `accept` takes.
    Ref<Component> ComponentRef(const std::function<bool(const Component&)>& accept) const;
    // Persistent listeners of a parameterless event.
    std::vector<std::function<void()>> Listeners() const;
    // A FieldValue of a member of this one (for nested values).
    FieldValue Sub(const nlohmann::json& value, const std::string& name) const {
        return FieldValue(value, mReader, mOwner, mWhere + "." + name);
    }

    template <class V>
    V As() const;

private:
    // The number without its fraction; one the type cannot hold fails (its conversion would be
    // undefined).
    template <class I>
    I Whole() const {
        const double v = Number();
        constexpr double lo = static_cast<double>(std::numeric_limits<I>::min());
        constexpr double end = static_cast<double>(std::numeric_limits<I>::max()) + 1.0;
        if (!(v >= lo && v < end))
            Fail("a whole number from " + std::to_string(std::numeric_limits<I>::min()) + " to " +
                 std::to_string(std::numeric_limits<I>::max()) + " is expected");
        return static_cast<I>(v);
    }

    const nlohmann::json& mValue;
    SceneReader& mReader;
    Ref<SceneObject> mOwner;
    std::string mWhere;
};

namespace detail {
template <class>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <class>
struct IsUiEvent0 : std::false_type {};
template <>
struct IsUiEvent0<UiEvent<>> : std::true_type {};
}  // namespace detail

template <class V>
V FieldValue::As() const {
    if constexpr (std::is_same_v<V, bool>) {
        return Bool();
    } else if constexpr (std::is_enum_v<V>) {
        return static_cast<V>(Whole<std::underlying_type_t<V>>());
    } else if constexpr (std::is_integral_v<V>) {
        return Whole<V>();
    } else if constexpr (std::is_arithmetic_v<V>) {
        return static_cast<V>(Number());
    } else if constexpr (std::is_same_v<V, std::string>) {
        return String();
    } else if constexpr (std::is_same_v<V, Vector2>) {
        return Vec2();
    } else if constexpr (std::is_same_v<V, Vector3>) {
        return Vec3();
    } else if constexpr (std::is_same_v<V, Color>) {
        return ColorValue();
    } else if constexpr (std::is_same_v<V, AnimationCurve>) {
        return Curve();
    } else if constexpr (std::is_same_v<V, std::vector<std::string>>) {
        return Strings();
    } else if constexpr (std::is_same_v<V, Ref<Sprite>>) {
        return SpriteValue();
    } else if constexpr (std::is_same_v<V, Ref<SceneObject>>) {
        return Object();
    } else if constexpr (detail::IsRef<V>::value) {
        using C = typename detail::IsRef<V>::Target;
        static_assert(std::is_base_of_v<Component, C>, "references name scene objects or components");
        return DynamicRefCast<C>(ComponentRef([](const Component& c) { return dynamic_cast<const C*>(&c) != nullptr; }));
    } else {
        static_assert(sizeof(V) == 0, "this field type cannot be read from a scene description");
    }
}

struct ComponentType {
    using Setter = std::function<void(Component&, const FieldValue&)>;
    std::string name;
    std::function<Ref<Component>(const Ref<SceneObject>&)> add;
    std::function<bool(const Component&)> is;
    std::map<std::string, Setter> fields;
    std::map<std::string, std::function<void(Component&)>> methods;
    std::vector<std::string> bases;
};

class ComponentRegistry {
public:
    template <class T>
    class Builder {
    public:
        explicit Builder(ComponentType& type) : mType(type) {}

        // Fields and methods of the named (registered) types apply to this one too.
        Builder& Extends(const std::string& baseName) {
            mType.bases.push_back(baseName);
            return *this;
        }
        template <class V, class C>
        Builder& Field(const std::string& name, V C::*member) {
            static_assert(std::is_base_of_v<C, T>);
            return Setter(name, [member](T& t, const FieldValue& v) {
                if constexpr (detail::IsUiEvent0<V>::value) {
                    for (auto& fn : v.Listeners()) (t.*member).AddPersistentListener(std::move(fn));
                } else {
                    t.*member = v.As<V>();
                }
            });
        }
        template <class V, class C>
        Builder& Property(const std::string& name, void (C::*setter)(V)) {
            static_assert(std::is_base_of_v<C, T>);
            using Plain = std::remove_cvref_t<V>;
            return Setter(name, [setter](T& t, const FieldValue& v) { (t.*setter)(v.As<Plain>()); });
        }
        // An event reached through an accessor (Button::onClick()).
        template <class C>
        Builder& Event(const std::string& name, UiEvent<>& (C::*accessor)()) {
            return Setter(name, [accessor](T& t, const FieldValue& v) {
                for (auto& fn : v.Listeners()) (t.*accessor)().AddPersistentListener(std::move(fn));
            });
        }
        // An enum set by name (or by number).
        template <class E, class C>
        Builder& Enum(const std::string& name, void (C::*setter)(E), std::vector<std::pair<std::string, E>> names) {
            return Setter(name, [setter, names = std::move(names)](T& t, const FieldValue& v) {
                if (v.json().is_string()) {
                    const std::string s = v.String();
                    for (const auto& [n, e] : names)
                        if (n == s) return (t.*setter)(e);
                    v.Fail("unknown value \"" + s + "\"");
                }
                (t.*setter)(v.As<E>());
            });
        }
        Builder& Setter(const std::string& name, std::function<void(T&, const FieldValue&)> set) {
            mType.fields[name] = [set = std::move(set)](Component& c, const FieldValue& v) { set(static_cast<T&>(c), v); };
            return *this;
        }
        template <class C>
        Builder& Method(const std::string& name, void (C::*method)()) {
            static_assert(std::is_base_of_v<C, T>);
            mType.methods[name] = [method](Component& c) { (static_cast<T&>(c).*method)(); };
            return *this;
        }

    private:
        ComponentType& mType;
    };

    // Registers (or replaces) a component type under a name.
    template <class T>
    static Builder<T> Register(const std::string& name) {
        static_assert(std::is_base_of_v<Component, T> && !std::is_same_v<T, Transform>);
        ComponentType& type = Add(name);
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            type.add = [](const Ref<SceneObject>& go) -> Ref<Component> { return go->AddComponent<T>(); };
        type.is = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        return Builder<T>(type);
    }

    // Null when no type has that name.
    static const ComponentType* Find(const std::string& name);
    // The setter of a field on a type or its bases (null when none).
    static const ComponentType::Setter* FindField(const ComponentType& type, const std::string& field);
    static const std::function<void(Component&)>* FindMethod(const ComponentType& type, const std::string& method);

private:
    static ComponentType& Add(const std::string& name);
};

}  // namespace engine::ui
