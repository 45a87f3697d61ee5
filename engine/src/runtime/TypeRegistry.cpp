/*
 * Keeps descriptions of types, grouped by the library that registered them, and finds them by name
 * or type index. A registration goes to the library of the innermost LibraryScope on its thread,
 * or to the host when none is open. One mutex guards the current Registry, which a
 * ScopedTypeRegistry replaces with a fresh one for its lifetime. Searches walk the libraries in
 * the order they were added, so if two hold the same type, the earlier one wins.
 */
#include "engine/runtime/TypeRegistry.h"

#include <algorithm>
#include <mutex>

#include "engine/core/TypeName.h"

namespace engine {
namespace type_registry_detail {

struct Library {
    std::string name;
    std::vector<std::shared_ptr<const TypeInfo>> types;
};

struct Registry {
    // The host library exists from the start and comes first, so its types win every search.
    std::vector<Library> libraries{Library{TypeRegistry::kHostLibrary, {}}};
};

}  // namespace type_registry_detail

namespace {

using type_registry_detail::Library;
using type_registry_detail::Registry;

struct Store {
    std::mutex mutex;
    Registry* current = nullptr;
};

// Built on first use, so that registration objects of the host may run in any order before
// main(); never destroyed, so that none runs after it is gone.
Store& TheStore() {
    static Store* store = [] {
        auto* s = new Store();
        s->current = new Registry();
        return s;
    }();
    return *store;
}

// The library that registrations of this thread go to; null means the host.
thread_local const std::string* tCurrentLibrary = nullptr;

// Call with the store's mutex held. The reference lasts only until another library is added,
// because push_back may move the elements.
Library& LibraryNamed(Registry& r, const std::string& name) {
    for (auto& lib : r.libraries)
        if (lib.name == name) return lib;
    r.libraries.push_back(Library{name, {}});
    return r.libraries.back();
}

// Takes no lock itself: the callers already hold the mutex, which is not recursive.
std::shared_ptr<const TypeInfo> FindLocked(const Registry& r, std::type_index type) {
    for (const auto& lib : r.libraries)
        for (const auto& t : lib.types)
            if (t->Type() == type) return t;
    return nullptr;
}

}  // namespace

TypeInfo::TypeInfo(const std::type_info& type)
    : mType(type), mFullName(TypeFullName(type)), mName(TypeShortName(type)) {}

std::vector<std::type_index> TypeInfo::GetInterfaces() const {
    std::vector<std::type_index> out;
    std::vector<std::type_index> pending = mInterfaces;
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    // Breadth first, so that the declared interfaces come before those they extend.
    for (size_t i = 0; i < pending.size(); ++i) {
        // Copied, not referenced, because the insert below may reallocate pending.
        const std::type_index t = pending[i];
        // Each type is expanded once, so interfaces reached by two paths are listed once and a
        // cycle still ends. A type declaring IA and IB, where IA extends IC, yields IA, IB, IC.
        if (t == mType || std::find(out.begin(), out.end(), t) != out.end()) continue;
        out.push_back(t);
        // An interface that is not registered is still listed, but what it extends cannot be
        // followed.
        if (auto iface = FindLocked(*store.current, t))
            pending.insert(pending.end(), iface->mInterfaces.begin(), iface->mInterfaces.end());
    }
    return out;
}

bool TypeInfo::IsAssignableTo(std::type_index target) const {
    // Needed because GetInterfaces leaves the type itself out; it also answers this case without
    // the lock.
    if (target == mType) return true;
    const auto all = GetInterfaces();
    return std::find(all.begin(), all.end(), target) != all.end();
}

// Returns the first method, in order of addition, whose name and access both match; flags with
// neither access bit find nothing. The pointer leads into mStaticMethods, so a later
// AddStaticMethod on this object may invalidate it.
const StaticMethodInfo* TypeInfo::GetStaticMethod(std::string_view name, BindingFlags flags) const {
    const auto wanted = static_cast<uint8_t>(flags);
    for (const auto& m : mStaticMethods) {
        const uint8_t bit = m.access == MemberAccess::Public ? static_cast<uint8_t>(BindingFlags::Public)
                                                             : static_cast<uint8_t>(BindingFlags::NonPublic);
        if (m.name == name && (wanted & bit) != 0) return &m;
    }
    return nullptr;
}

TypeInfo& TypeInfo::AddStaticMethod(StaticMethodInfo method) {
    mStaticMethods.push_back(std::move(method));
    return *this;
}

TypeRegistry::LibraryScope::LibraryScope(std::string name) : mName(std::move(name)), mPrevious(tCurrentLibrary) {
    Store& store = TheStore();
    {
        std::lock_guard lock(store.mutex);
        // Adds the library at once, so Libraries lists it even if nothing is registered in the
        // scope.
        LibraryNamed(*store.current, mName);
    }
    tCurrentLibrary = &mName;
}

// Brings back the enclosing scope. Scopes have to end in reverse order and on the thread that
// opened them, because tCurrentLibrary is per thread.
TypeRegistry::LibraryScope::~LibraryScope() { tCurrentLibrary = mPrevious; }

std::shared_ptr<const TypeInfo> TypeRegistry::Register(TypeInfo type) {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    Library& lib = LibraryNamed(*store.current, tCurrentLibrary ? *tCurrentLibrary : std::string(kHostLibrary));
    // Duplicates are looked for in this library only. The first registration stays and is
    // returned; the new one is dropped. Another library may hold the same type as well.
    for (const auto& t : lib.types)
        if (t->Type() == type.Type()) return t;
    // Set before the move below, as the stored object is const from then on.
    type.mLibrary = lib.name;
    auto stored = std::make_shared<const TypeInfo>(std::move(type));
    lib.types.push_back(stored);
    return stored;
}

std::vector<std::string> TypeRegistry::Libraries() {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    std::vector<std::string> out;
    for (const auto& lib : store.current->libraries) out.push_back(lib.name);
    return out;
}

std::vector<std::shared_ptr<const TypeInfo>> TypeRegistry::GetTypes() {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    // A copy of shared pointers, so the result stays usable after the lock is released, even if
    // its registry is deleted meanwhile.
    std::vector<std::shared_ptr<const TypeInfo>> out;
    for (const auto& lib : store.current->libraries) out.insert(out.end(), lib.types.begin(), lib.types.end());
    return out;
}

std::vector<std::shared_ptr<const TypeInfo>> TypeRegistry::GetTypes(std::string_view library) {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    // An unknown library and one without types both give an empty list.
    for (const auto& lib : store.current->libraries)
        if (lib.name == library) return lib.types;
    return {};
}

std::shared_ptr<const TypeInfo> TypeRegistry::FindType(std::string_view fullName) {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    for (const auto& lib : store.current->libraries)
        for (const auto& t : lib.types)
            if (t->FullName() == fullName) return t;
    return nullptr;
}

std::shared_ptr<const TypeInfo> TypeRegistry::FindType(std::type_index type) {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    return FindLocked(*store.current, type);
}

ScopedTypeRegistry::ScopedTypeRegistry() {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    mSaved = store.current;
    // The swap affects all threads. An open LibraryScope stays in force: its library is created
    // again here at its next registration.
    store.current = new Registry();
}

// Deletes whichever registry is current, so nested instances must end in reverse order. Types that
// callers still hold survive through their shared pointers.
ScopedTypeRegistry::~ScopedTypeRegistry() {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    delete store.current;
    store.current = mSaved;
}

}  // namespace engine
