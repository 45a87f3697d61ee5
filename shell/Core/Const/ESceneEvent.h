// The game logic's scene and request event ids: 155 values, 0 (None) to 154, stored as a 32-bit
// signed integer. The framework defines only the range; the game logic names and uses the ids
// (static_cast from their numbers). Nothing in the framework sends or reads them.
#pragma once

#include <cstdint>

enum class ESceneEvent : int32_t {
    None = 0,
};

inline constexpr int32_t ESceneEventCount = 155;
