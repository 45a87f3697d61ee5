// A registry of singletons keyed by their type's full name ("BackLoadModule.BackLoadMgr").
// Engine component types are added to the "Global" host; other types are made with their
// parameterless constructor. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "Core/Singleton/Global.h"
#include "engine/core/Exceptions.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeName.h"

class SingletonManager {
public:
    struct Entry {
        engine::Ref<engine::Component> component;  // for engine component types
        std::shared_ptr<void> plain;               // for other types
        const std::type_info* type = nullptr;      // the plain object's type
    };

    static inline std::map<std::string, Entry> sInstanceDict;

    // Component types give an engine::Ref<T>, other types a std::shared_ptr<T>; null when the
    // stored object is not a T.
    template <class T>
    static auto GetInstance() {
        const std::string key = GetNameFromType<T>();
        auto it = sInstanceDict.find(key);
        if (it == sInstanceDict.end()) {
            Entry entry;
            if constexpr (std::is_base_of_v<engine::Component, T>) {
                auto host = Global::GlobalObj();
                if (!host)
                    throw engine::InvalidOperationException("cannot create " + key +
                                                            ": the \"Global\" host object could not be created");
                entry.component = host->template AddComponent<T>();
            } else {
                entry.plain = std::make_shared<T>();
                entry.type = &typeid(T);
            }
            it = sInstanceDict.emplace(key, std::move(entry)).first;
        }
        return As<T>(it->second);
    }

    template <class T>
    static auto TryGetInstance() {
        auto it = sInstanceDict.find(GetNameFromType<T>());
        if (it == sInstanceDict.end()) return decltype(As<T>(std::declval<Entry&>()))();
        return As<T>(it->second);
    }

    // Destroys a live component entry through the engine (plain objects are only dropped) and
    // removes the entry. True when an entry was removed.
    template <class T>
    static bool DestroyInstance() {
        auto it = sInstanceDict.find(GetNameFromType<T>());
        if (it == sInstanceDict.end()) return false;
        // Out of the registry before it is destroyed (its destructor may use the registry).
        Entry entry = std::move(it->second);
        sInstanceDict.erase(it);
        if (entry.component) engine::Destroy(entry.component);
        return true;
    }

    // The number of entries before the call.
    static int DestroyAllInstances();

private:
    template <class T>
    static std::string GetNameFromType() {
        return engine::TypeFullName<T>();
    }

    template <class T>
    static auto As(Entry& e) {
        if constexpr (std::is_base_of_v<engine::Component, T>) {
            return engine::DynamicRefCast<T>(e.component);
        } else {
            if (e.type && *e.type == typeid(T)) return std::static_pointer_cast<T>(e.plain);
            return std::shared_ptr<T>();
        }
    }
};
