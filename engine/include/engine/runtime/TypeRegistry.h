// The registry of the classes and interfaces of the loaded code: our stand-in for reflection
// over loaded assemblies. The host program and every code library loaded later list their types
// here; callers enumerate them (libraries in load order, each library's types in registration
// order), test what a class implements and whether it is abstract, and call its static factory
// "CreateInstance" when it has one, knowing whether that factory is public.
//
// A class is registered by a registration object beside it, in its source file:
//
//   ENGINE_REGISTER_CLASS(MyAdapter, SDK::ISDKLogin, SDK::ISDKImp);   // class, its interfaces
//   ENGINE_REGISTER_INTERFACE(SDK::ISDKLogin, SDK::ISDKImp);          // interface, what it extends
//
// The object registers the type when the code containing it is loaded: before main() for the
// host, during dlopen for a library. A class whose "CreateInstance" is not public writes
// ENGINE_TYPE_REGISTRY_ACCESS in its body so that the registry may call it; the registry finds
// out by itself whether the factory is public, so the recorded access level is the compiler's.
// See docs/TYPE_REGISTRY.md.
//
// Types go to the library whose LibraryScope is open on the registering thread, and to the host
// library (kHostLibrary, always listed first) when none is. The code loader opens a scope
// around loading a library so that the library's registration objects land in it.
//
// Any thread may register and read; the registry takes a lock of its own. Registered types stay
// for the life of the process (loaded code is never unloaded), except in tests, which replace
// the whole registry with a ScopedTypeRegistry.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace engine {

enum class MemberAccess : uint8_t { Public, NonPublic };

// Which access levels a look-up accepts.
enum class BindingFlags : uint8_t { Public = 1, NonPublic = 2, Any = 3 };

// A static method that takes no arguments. Invoke returns its result as it is (an empty value
// for a void method) and lets its exceptions through.
struct StaticMethodInfo {
    std::string name;
    MemberAccess access = MemberAccess::Public;
    std::type_index returnType = typeid(void);
    std::function<std::any()> invoke;

    std::any Invoke() const { return invoke(); }
};

// A static method that runs `call` (which takes no arguments) and hands back its result.
template <class F>
StaticMethodInfo MakeStaticMethod(std::string name, MemberAccess access, F call) {
    using Result = std::invoke_result_t<F&>;
    StaticMethodInfo method;
    method.name = std::move(name);
    method.access = access;
    method.returnType = typeid(Result);
    method.invoke = [call]() -> std::any {
        if constexpr (std::is_void_v<Result>) {
            call();
            return {};
        } else {
            return std::any(call());
        }
    };
    return method;
}

class TypeInfo {
public:
    // Describes class T and the interfaces it implements, in the order given (each must be a
    // base of T). Its "CreateInstance" is found as described at the top of this file.
    template <class T, class... Interfaces>
    static TypeInfo Class();
    // Describes interface I and the interfaces it extends.
    template <class I, class... Bases>
    static TypeInfo Interface();

    // "Namespace.Name", and the name without namespaces.
    const std::string& FullName() const noexcept { return mFullName; }
    const std::string& Name() const noexcept { return mName; }
    // The library the type was registered in (empty until registered).
    const std::string& LibraryName() const noexcept { return mLibrary; }
    std::type_index Type() const noexcept { return mType; }
    bool IsInterface() const noexcept { return mIsInterface; }
    // True for interfaces and for classes with pure virtual functions.
    bool IsAbstract() const noexcept { return mIsAbstract; }

    // The interfaces named at registration, in that order.
    const std::vector<std::type_index>& DeclaredInterfaces() const noexcept { return mInterfaces; }
    // The declared interfaces and, through registered interfaces, the ones they extend; each
    // once, declared ones first.
    std::vector<std::type_index> GetInterfaces() const;
    // Whether a reference to `target` can hold an object of this type: the type itself or one
    // of its interfaces.
    bool IsAssignableTo(std::type_index target) const;
    template <class T>
    bool IsAssignableTo() const {
        return IsAssignableTo(typeid(T));
    }

    // The static method of that name whose access the flags accept; null when there is none.
    const StaticMethodInfo* GetStaticMethod(std::string_view name, BindingFlags flags) const;
    const std::vector<StaticMethodInfo>& StaticMethods() const noexcept { return mStaticMethods; }
    // Adds a static method (for methods other than the factory, whose access the caller states).
    TypeInfo& AddStaticMethod(StaticMethodInfo method);

private:
    friend class TypeRegistry;
    explicit TypeInfo(const std::type_info& type);

    std::type_index mType;
    std::string mFullName, mName, mLibrary;
    bool mIsInterface = false;
    bool mIsAbstract = false;
    std::vector<std::type_index> mInterfaces;
    std::vector<StaticMethodInfo> mStaticMethods;
};

class TypeRegistry {
public:
    static constexpr const char* kHostLibrary = "host";

    // While alive, types registered on this thread belong to library `name`. Opening it lists
    // the library (after those opened before), even if nothing is registered in it; opening a
    // library that is already listed adds to it. Scopes nest.
    class LibraryScope {
    public:
        explicit LibraryScope(std::string name);
        ~LibraryScope();
        LibraryScope(const LibraryScope&) = delete;
        LibraryScope& operator=(const LibraryScope&) = delete;

    private:
        std::string mName;
        const std::string* mPrevious;
    };

    // Registers a type in the current library and returns it. A type already registered in that
    // library is kept as it was, and that first description is returned.
    static std::shared_ptr<const TypeInfo> Register(TypeInfo type);

    // The library names in load order (the host first).
    static std::vector<std::string> Libraries();
    // Every registered type: libraries in load order, each one's types in registration order.
    static std::vector<std::shared_ptr<const TypeInfo>> GetTypes();
    // The types of one library, in registration order (empty for an unknown library).
    static std::vector<std::shared_ptr<const TypeInfo>> GetTypes(std::string_view library);
    // The first registered type (in load order) with that full name or C++ type; null when none.
    static std::shared_ptr<const TypeInfo> FindType(std::string_view fullName);
    static std::shared_ptr<const TypeInfo> FindType(std::type_index type);
};

namespace type_registry_detail {
struct Registry;
}  // namespace type_registry_detail

// Tests only: replaces the registry with an empty one (a host library without types) while
// alive, and puts the previous contents back afterwards. Not for use while another thread
// registers.
class ScopedTypeRegistry {
public:
    ScopedTypeRegistry();
    ~ScopedTypeRegistry();
    ScopedTypeRegistry(const ScopedTypeRegistry&) = delete;
    ScopedTypeRegistry& operator=(const ScopedTypeRegistry&) = delete;

private:
    type_registry_detail::Registry* mSaved;
};

// The registry's door into a class: a class whose static factory is not public befriends it
// with ENGINE_TYPE_REGISTRY_ACCESS.
template <class T>
struct TypeAccess {
    // `access` is what a caller outside the class sees.
    static std::optional<StaticMethodInfo> CreateInstanceMethod(MemberAccess access);
};

template <class T>
std::optional<StaticMethodInfo> TypeAccess<T>::CreateInstanceMethod(MemberAccess access) {
    if constexpr (requires { T::CreateInstance(); }) {
        // The call is made here, inside the friend, so a non-public factory is reachable.
        return MakeStaticMethod("CreateInstance", access, [] { return T::CreateInstance(); });
    } else {
        return std::nullopt;
    }
}

template <class T, class... Interfaces>
TypeInfo TypeInfo::Class() {
    static_assert(std::is_class_v<T>, "only classes are registered");
    static_assert((std::is_base_of_v<Interfaces, T> && ...), "a listed interface is not a base of the class");
    TypeInfo info(typeid(T));
    info.mIsAbstract = std::is_abstract_v<T>;
    info.mInterfaces = {std::type_index(typeid(Interfaces))...};
    // Checked here, outside any friend of T (not through a concept, whose satisfaction the
    // compiler may cache from a friend's point of view), so it holds only for a public factory.
    constexpr bool isPublic = requires { T::CreateInstance(); };
    if (auto factory = TypeAccess<T>::CreateInstanceMethod(isPublic ? MemberAccess::Public : MemberAccess::NonPublic))
        info.mStaticMethods.push_back(std::move(*factory));
    return info;
}

template <class I, class... Bases>
TypeInfo TypeInfo::Interface() {
    static_assert(std::is_polymorphic_v<I>, "an interface has virtual functions");
    static_assert((std::is_base_of_v<Bases, I> && ...), "a listed base is not a base of the interface");
    TypeInfo info(typeid(I));
    info.mIsInterface = true;
    info.mIsAbstract = true;
    info.mInterfaces = {std::type_index(typeid(Bases))...};
    return info;
}

// The registration object: registers its type when the code that holds it is loaded.
template <class T, class... Interfaces>
struct ClassRegistration {
    ClassRegistration() { TypeRegistry::Register(TypeInfo::Class<T, Interfaces...>()); }
};
template <class I, class... Bases>
struct InterfaceRegistration {
    InterfaceRegistration() { TypeRegistry::Register(TypeInfo::Interface<I, Bases...>()); }
};

}  // namespace engine

#define ENGINE_TYPE_REGISTRY_CAT_(a, b) a##b
#define ENGINE_TYPE_REGISTRY_CAT(a, b) ENGINE_TYPE_REGISTRY_CAT_(a, b)

// In the body of a class whose "CreateInstance" is not public.
#define ENGINE_TYPE_REGISTRY_ACCESS \
    template <class>                \
    friend struct ::engine::TypeAccess

// At namespace scope, beside the class: the class first, then the interfaces it implements.
#define ENGINE_REGISTER_CLASS(...)                         \
    static const ::engine::ClassRegistration<__VA_ARGS__> \
        ENGINE_TYPE_REGISTRY_CAT(engineClassRegistration_, __COUNTER__)
// At namespace scope: the interface first, then the interfaces it extends.
#define ENGINE_REGISTER_INTERFACE(...)                         \
    static const ::engine::InterfaceRegistration<__VA_ARGS__> \
        ENGINE_TYPE_REGISTRY_CAT(engineInterfaceRegistration_, __COUNTER__)
