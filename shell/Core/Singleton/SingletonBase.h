// Plain singletons, created on first use under a per-type lock.
//
// GetInstance takes no lock once the instance exists: the pointer is published with release
// order and read with acquire order. Creation and DoDestroyInstance hold the type's lock
// (re-entrant, so an onCreate that reaches GetInstance again gets the instance). Any thread may
// create, read or destroy. The instance is recorded before onCreate runs.
//
// DoDestroyInstance calls OnDestory, forgets the instance and runs its destructor at once; its
// memory is freed only at the start of the next frame on the main thread (or at the engine's
// shutdown), so a pointer another thread read just before the destroy still points at memory
// that no other object has taken. A pointer from GetInstance must therefore not be kept past
// the frame in which it was read. A later GetInstance creates a fresh instance.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <new>

#include "Core/Singleton/ObjectBase.h"

namespace singleton_detail {

// Hands the storage of a destroyed instance to the main-thread queue, which frees it (with
// `release`) after the current frame, or at the engine's shutdown. Any thread.
void ReleaseAfterFrame(void* storage, void (*release)(void*));
// Storage blocks handed over and not yet freed (diagnostics and tests).
size_t PendingReleaseCount();

// No base class: for singletons that stand on their own (the bundle cache and loader).
struct NoBase {};

// The machinery of the plain singleton families. T derives from it and must let it construct T
// (a public constructor, or friendship).
template <class Base, class T>
class PlainSingleton : public Base {
public:
    static T* GetInstance() {
        T* instance = sInstance.load(std::memory_order_acquire);
        if (instance) return instance;
        std::lock_guard lock(sysLock);
        instance = sInstance.load(std::memory_order_acquire);
        if (!instance) {
            void* storage = ::operator new(sizeof(T), std::align_val_t{alignof(T)});
            try {
                instance = ::new (storage) T();
            } catch (...) {
                Release(storage);  // a throwing constructor records nothing
                throw;
            }
            sInstance.store(instance, std::memory_order_release);
            static_cast<PlainSingleton*>(instance)->onCreate();
        }
        return instance;
    }

    static T* TryGetInstance() { return sInstance.load(std::memory_order_acquire); }

    static void DoDestroyInstance() {
        T* instance;
        {
            std::lock_guard lock(sysLock);
            instance = sInstance.load(std::memory_order_acquire);
            if (!instance) return;
            static_cast<PlainSingleton*>(instance)->OnDestory();
            sInstance.store(nullptr, std::memory_order_release);
        }
        // Outside the lock: the destructor may use other singletons, this one included.
        instance->~T();
        ReleaseAfterFrame(instance, &Release);
    }

    static inline std::atomic<T*> sInstance{nullptr};
    static inline std::recursive_mutex sysLock;

protected:
    PlainSingleton() = default;
    ~PlainSingleton() = default;
    virtual void onCreate() {}
    virtual void OnDestory() {}

private:
    static void Release(void* storage) { ::operator delete(storage, std::align_val_t{alignof(T)}); }
};

}  // namespace singleton_detail

// Hooks protected; users: FilePathMgr, AdsMgr.
template <class T>
class SingletonBase : public singleton_detail::PlainSingleton<ObjectBase, T> {
protected:
    SingletonBase() = default;
};
