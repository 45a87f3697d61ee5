#include "GameEntry.h"

#include "DemoGame.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/runtime/CodeLoader.h"

ENGINE_REGISTER_CLASS_WITH_METHODS(GameEntry, ENGINE_STATIC_METHOD(GameEntry, StartGame));

void GameEntry::StartGame() {
    DemoGame::Say("GameEntry.StartGame: the game logic built for resources " + std::to_string(DEMO_GAME_RESOURCES) +
                  " runs on the launcher's framework (frame " + std::to_string(engine::Time::frameCount()) + ")");
    // The game's own object, kept across scene loads as a game's root would be.
    auto root = engine::SceneObject::Create("DemoGame");
    engine::KeepAcrossSceneLoads(root);
    root->AddComponent<DemoGame>();
}
