// A run-time type value for engine objects: what the scripting layer passes as a type argument
// ("load this asset as a Sprite"). It names a C++ type and can test whether an object is of that
// type or of one of its subtypes. Cheap to copy; usable on any thread.
#pragma once

#include <string>
#include <typeindex>
#include <typeinfo>

#include "engine/core/Object.h"

namespace engine {

class Type {
public:
    template <class T>
    static Type Of() {
        static_assert(std::is_base_of_v<Object, T>, "Type values name engine object types");
        return Type(typeid(T), [](const Object& o) {
            if constexpr (std::is_same_v<T, Object>)
                return (void)o, true;
            else
                return dynamic_cast<const T*>(&o) != nullptr;
        });
    }

    // True when the object is of this type or of a type derived from it.
    bool IsInstanceOfType(const Object& object) const { return mIsInstance(object); }
    template <class T>
    bool Is() const noexcept {
        return *mInfo == typeid(T);
    }
    // Dotted full name, as the scripting layer prints it ("engine.TextAsset").
    std::string FullName() const;
    std::type_index index() const noexcept { return std::type_index(*mInfo); }
    const std::type_info& info() const noexcept { return *mInfo; }

    friend bool operator==(const Type& a, const Type& b) noexcept { return *a.mInfo == *b.mInfo; }

private:
    using Test = bool (*)(const Object&);
    Type(const std::type_info& info, Test test) : mInfo(&info), mIsInstance(test) {}
    const std::type_info* mInfo;
    Test mIsInstance;
};

}  // namespace engine
