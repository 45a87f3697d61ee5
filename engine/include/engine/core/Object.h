// Base of every engine-owned object (scene objects, components, assets) and the handle type that
// code keeps to them. A handle keeps the memory alive but tests false once the object has been
// destroyed, which gives the engine-object equality the framework relies on: a destroyed object
// equals null. Main thread only, except that reading a handle's state is safe anywhere.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/core/Exceptions.h"

namespace engine {

class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& GetName() const noexcept { return mName; }
    void SetName(std::string name) { mName = std::move(name); }

    bool IsDestroyed() const noexcept { return mDestroyed.load(std::memory_order_acquire); }
    int64_t GetInstanceID() const noexcept { return mInstanceId; }

protected:
    Object();
    explicit Object(std::string name);

    void ThrowIfDestroyed() const;
    void MarkDestroyed() noexcept { mDestroyed.store(true, std::memory_order_release); }

private:
    friend class ObjectAccess;
    std::string mName;
    std::atomic<bool> mDestroyed{false};
    int64_t mInstanceId;
};

template <class T>
class Ref {
public:
    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept {}
    explicit Ref(std::shared_ptr<T> ptr) noexcept : mPtr(std::move(ptr)) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) noexcept : mPtr(other.shared()) {}

    // True while the object exists and has not been destroyed.
    explicit operator bool() const noexcept { return mPtr && !mPtr->IsDestroyed(); }
    bool IsAlive() const noexcept { return static_cast<bool>(*this); }
    // True when the handle refers to something, destroyed or not.
    bool IsSet() const noexcept { return mPtr != nullptr; }

    // Access stays memory-safe after a destroy (fields remain readable); engine operations on a
    // destroyed object raise MissingReferenceException themselves. An empty handle raises
    // NullReferenceException.
    T* operator->() const {
        if (!mPtr) throw NullReferenceException("Object reference not set to an instance of an object.");
        return mPtr.get();
    }
    T& operator*() const { return *operator->(); }
    T* get() const noexcept { return mPtr.get(); }
    const std::shared_ptr<T>& shared() const noexcept { return mPtr; }
    void reset() noexcept { mPtr.reset(); }

    // Engine-object equality: two handles are equal when they name the same object or when both
    // test false (a destroyed object equals null).
    template <class U>
    friend bool operator==(const Ref& a, const Ref<U>& b) noexcept {
        const bool aLive = static_cast<bool>(a), bLive = static_cast<bool>(b);
        if (!aLive && !bLive) return true;
        return static_cast<const void*>(a.get()) == static_cast<const void*>(b.get()) && aLive == bLive;
    }
    friend bool operator==(const Ref& a, std::nullptr_t) noexcept { return !a; }

private:
    std::shared_ptr<T> mPtr;
};

// Identity test that ignores destruction ("this very component").
template <class T, class U>
bool SameObject(const Ref<T>& a, const Ref<U>& b) noexcept {
    return static_cast<const void*>(a.get()) == static_cast<const void*>(b.get());
}

template <class T, class U>
Ref<T> DynamicRefCast(const Ref<U>& r) noexcept {
    return Ref<T>(std::dynamic_pointer_cast<T>(r.shared()));
}

// A handle to an object from inside it (the object must be owned by the engine).
template <class T>
Ref<T> RefTo(T* self) {
    if (!self) return Ref<T>();
    return Ref<T>(std::static_pointer_cast<T>(self->shared_from_this()));
}

}  // namespace engine
