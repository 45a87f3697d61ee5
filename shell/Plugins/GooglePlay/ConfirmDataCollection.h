// A list of purchases to confirm, for the game logic; the shell neither reads nor writes it.
// Marked serializable (engine/runtime/JsonSerializer.h); a new one holds an empty list.
#pragma once

#include <vector>

#include "Plugins/GooglePlay/ConfirmData.h"

class ConfirmDataCollection {
public:
    std::vector<ConfirmData> items;

    ENGINE_SERIALIZABLE(ConfirmDataCollection, items);
};
