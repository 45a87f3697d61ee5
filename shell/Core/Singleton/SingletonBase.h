// Plain singletons, created on first use under a per-type lock.
//
// GetInstance takes no lock once the instance exists: the pointer is published with release
// order and read with acquire order. Creation and DoDestroyInstance hold the type's lock
// (re-entrant, so an onCreate that reaches GetInstance again gets the instance). Any thread may
// create, read or destroy. The instance is recorded before onCreate runs.
//
// A destroyed instance is retired, not freed, so that a pointer another thread read just before
// the destroy stays valid; a later GetInstance creates a fresh instance.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "Core/Singleton/ObjectBase.h"

namespace singleton_detail {

template <class Base, class T, bool PublicHooks>
class PlainSingleton : public Base {
public:
    static T* GetInstance() {
        T* instance = sInstance.load(std::memory_order_acquire);
        if (instance) return instance;
        std::lock_guard lock(sysLock);
        instance = sInstance.load(std::memory_order_acquire);
        if (!instance) {
            auto created = std::make_unique<T>();  // a throwing constructor records nothing
            instance = created.get();
            Owned().push_back(std::move(created));
            sInstance.store(instance, std::memory_order_release);
            static_cast<PlainSingleton*>(instance)->onCreate();
        }
        return instance;
    }

    static T* TryGetInstance() { return sInstance.load(std::memory_order_acquire); }

    static void DoDestroyInstance() {
        std::lock_guard lock(sysLock);
        T* instance = sInstance.load(std::memory_order_acquire);
        if (!instance) return;
        static_cast<PlainSingleton*>(instance)->OnDestory();
        sInstance.store(nullptr, std::memory_order_release);
    }

    static inline std::atomic<T*> sInstance{nullptr};
    static inline std::recursive_mutex sysLock;

protected:
    PlainSingleton() = default;
    virtual void onCreate() {}
    virtual void OnDestory() {}

private:
    // Every instance ever created, kept for the life of the process (see above).
    static std::vector<std::unique_ptr<T>>& Owned() {
        static auto* owned = new std::vector<std::unique_ptr<T>>();
        return *owned;
    }
};

}  // namespace singleton_detail

// Hooks protected; users: FilePathMgr, AdsMgr.
template <class T>
class SingletonBase : public singleton_detail::PlainSingleton<ObjectBase, T, false> {
    friend class singleton_detail::PlainSingleton<ObjectBase, T, false>;

protected:
    SingletonBase() = default;
};
