/*
 * Numbers engine objects from a process-wide counter that starts at 1 and turns use of a destroyed
 * object into an exception.
 */
#include "engine/core/Object.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<int64_t> gNextInstanceId{1};
}

// Relaxed order is enough, since only the number's uniqueness matters.
Object::Object() : mInstanceId(gNextInstanceId.fetch_add(1, std::memory_order_relaxed)) {}
Object::Object(std::string name) : Object() { mName = std::move(name); }
Object::~Object() = default;

void Object::ThrowIfDestroyed() const {
    if (IsDestroyed())
        throw MissingReferenceException("The object of type '" + std::string(typeid(*this).name()) + "' named '" + mName +
                                        "' has been destroyed but you are still trying to access it.");
}

}  // namespace engine
