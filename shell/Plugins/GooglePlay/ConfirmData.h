// A store purchase to confirm, for the game logic; the shell neither reads nor writes it. Marked
// serializable (engine/runtime/JsonSerializer.h).
#pragma once

#include <cstdint>
#include <string>

#include "engine/runtime/JsonSerializer.h"

class ConfirmData {
public:
    int32_t id = 0;
    std::string productId;
    std::string transactionId;

    ENGINE_SERIALIZABLE(ConfirmData, id, productId, transactionId);
};
