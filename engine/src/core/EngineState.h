// Engine-internal state shared by the player loop, the object model and the services.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/AsyncOperation.h"
#include "engine/core/Coroutine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/SceneManager.h"

namespace engine {

namespace detail {

enum class WaitKind : uint8_t { None, NextFrame, Seconds, SecondsRealtime, Until, EndOfFrame, FixedUpdate, Async };

struct CoroutineState {
    Routine root;
    GameComponent* host = nullptr;
    std::coroutine_handle<> leaf;
    WaitKind wait = WaitKind::None;
    int64_t waitFrame = 0;
    bool waitSetInEndOfFrame = false;
    double until = 0;
    std::function<bool()> condition;
    std::shared_ptr<AsyncOperation> operation;
    bool running = false;
    bool stopRequested = false;
    bool finished = false;
};

}  // namespace detail

namespace internal {

struct SceneData {
    int handle = 0;
    std::string name;
    std::string path;
    std::vector<std::shared_ptr<SceneObject>> roots;
};

std::thread::id MainThreadId();
void ClearMainThreadQueue();

struct TimeState {
    float deltaTime = 0, unscaledDeltaTime = 0, timeScale = 1, fixedDeltaTime = 0.02f;
    double time = 0, unscaledTime = 0, realtime = 0, fixedAccumulator = 0;
    int64_t frameCount = 0;
    bool inFixedStep = false;
    int maxFixedSteps = 8;
    float maximumDeltaTime = 1.0f / 3.0f;
};
TimeState& Clock();

// Per-frame callback lists, in order of addition; removed entries are nulled and compacted
// after the pass, so that indices stay stable while a pass runs.
struct FrameList {
    std::vector<GameComponent*> items;
    bool dirty = false;
};

struct PendingSceneLoad {
    std::string key;
    LoadSceneMode mode;
    std::shared_ptr<AsyncOperation> operation;  // null for LoadScene
    std::string bundleScenePath;                // set when the load came through a bundle's scene path
};

struct SceneEntry {
    std::string name, path;
    SceneManager::Builder builder;
};

struct EngineState {
    LaunchOptions options;
    std::thread::id mainThread;
    bool inFrame = false;
    bool inEndOfFramePhase = false;
    FrameList lists[3];  // Update, FixedUpdate, LateUpdate
    std::vector<std::shared_ptr<GameComponent>> pendingStart;
    std::vector<std::shared_ptr<detail::CoroutineState>> routines;
    std::vector<std::shared_ptr<Object>> pendingDestroy;
    std::vector<std::shared_ptr<void>> graveyard;  // keeps destroyed objects' memory to the end of the frame
    std::vector<std::unique_ptr<SceneData>> scenes;  // loaded scenes in load order
    std::unique_ptr<SceneData> persistentScene;
    int activeScene = 0;
    SceneData* buildingScene = nullptr;
    int nextSceneHandle = 2;
    std::vector<SceneEntry> sceneRegistry;
    std::vector<PendingSceneLoad> pendingLoads;
    bool runInBackground = false;
    int targetFrameRate = -1;
    bool quitRequested = false;
    int exitCode = 0;
    std::vector<std::string> openedUrls;
    // Screen state, taken from the launch options at first use (Screen.cpp).
    struct ScreenState {
        bool initialized = false;
        int width = 0, height = 0;
        bool fullScreen = true;
        int sleepTimeout = -2;  // SleepTimeout::SystemSetting
    } screen;
};

// Null before Initialize and after Shutdown.
EngineState* State() noexcept;
EngineState& RequireState();

SceneData* FindScene(int handle);
SceneData& TargetSceneForNewObject();

// Implemented by the player loop.
void RegisterBehaviour(GameComponent* mb);
void UnregisterBehaviour(GameComponent* mb);
void QueueStart(const std::shared_ptr<GameComponent>& mb);
void StopRoutinesOf(GameComponent* host);
void ResumeRoutine(detail::CoroutineState& s);
void StopRoutine(detail::CoroutineState& s);
void ProcessSceneLoads();
void ResetScenes();
void ResetPrefs();
void SavePrefsIfLoaded();

}  // namespace internal
}  // namespace engine
