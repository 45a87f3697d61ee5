// A game-logic library without a GameEntry class.
#include "engine/runtime/CodeLoader.h"

namespace Game {
class GameEntry {
public:
    static void StartGame() {}
};
}  // namespace Game

// "Game.GameEntry", not "GameEntry".
ENGINE_REGISTER_CLASS_WITH_METHODS(Game::GameEntry, ENGINE_STATIC_METHOD(Game::GameEntry, StartGame));
