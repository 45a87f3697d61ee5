// The receiver of an event-bus registration: what identifies it on removal.
//
// A receiver is compared by reference identity (the object's address, taken from its most
// derived type so that `this`, a Ref to a base and a Ref to the class all agree). Engine objects
// and shared objects are held while registered, which keeps their memory, and so their address,
// from being reused by another object; the bus never calls into a receiver. Receivers made with
// Identity() are an address only, never dereferenced and not kept alive.
//
// Registrations from the game logic's script layer (isLua) are matched on removal by the stored
// receiver's own equality test: Value(v) makes a receiver holding a copy of v whose test accepts
// any Value receiver of the same type that compares equal (T's operator==). Its identity is its
// own copy, so two Value receivers are never identical.
// Plain value type; any thread may build one.
#pragma once

#include <concepts>
#include <memory>
#include <type_traits>
#include <typeinfo>

#include "engine/core/Object.h"

class Receiver {
public:
    Receiver() noexcept = default;
    Receiver(std::nullptr_t) noexcept {}

    template <class T>
    Receiver(const std::shared_ptr<T>& object) : mId(IdentityOf(object.get())), mHold(object) {}

    template <class T>
    Receiver(const engine::Ref<T>& object) : Receiver(object.shared()) {}

    // `this` inside a component, or any other engine object.
    template <class T>
        requires std::is_base_of_v<engine::Object, T>
    Receiver(T* object) : mId(IdentityOf(object)) {
        if (object) mHold = object->weak_from_this().lock();
    }

    // An object known by address only.
    static Receiver Identity(const void* address) noexcept {
        Receiver r;
        r.mId = address;
        return r;
    }

    template <class T>
        requires std::equality_comparable<T>
    static Receiver Value(T value) {
        Receiver r;
        auto held = std::make_shared<const T>(std::move(value));
        r.mId = held.get();
        r.mHold = std::move(held);
        r.mType = &typeid(T);
        r.mEquals = [](const Receiver& self, const Receiver& other) {
            return other.mType && *other.mType == typeid(T) &&
                   *static_cast<const T*>(self.mId) == *static_cast<const T*>(other.mId);
        };
        return r;
    }

    // Reference identity.
    bool Is(const Receiver& other) const noexcept { return mId == other.mId; }
    // This receiver's own equality test; reference identity when it has none.
    bool Equals(const Receiver& other) const { return mEquals ? mEquals(*this, other) : Is(other); }

    explicit operator bool() const noexcept { return mId != nullptr; }
    const void* identity() const noexcept { return mId; }

private:
    template <class T>
    static const void* IdentityOf(T* p) noexcept {
        if (!p) return nullptr;
        if constexpr (std::is_polymorphic_v<T>)
            return dynamic_cast<const void*>(p);
        else
            return static_cast<const void*>(p);
    }

    const void* mId = nullptr;
    std::shared_ptr<const void> mHold;
    const std::type_info* mType = nullptr;  // set for Value receivers
    bool (*mEquals)(const Receiver& self, const Receiver& other) = nullptr;
};
