// Equality and hash of GameEvent as plain integers, for the event bus's listener map (usable as
// both the hasher and the key-equality of an unordered map). Stateless; any thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Core/Const/GameEvent.h"

class EnumComparerGameEvent {
public:
    bool Equals(GameEvent first, GameEvent second) const noexcept { return first == second; }
    int32_t GetHashCode(GameEvent instance) const noexcept { return static_cast<int32_t>(instance); }

    bool operator()(GameEvent first, GameEvent second) const noexcept { return Equals(first, second); }
    size_t operator()(GameEvent instance) const noexcept {
        return static_cast<size_t>(static_cast<uint32_t>(GetHashCode(instance)));
    }
};
