/*
 * Keeps the registered scene builders and the queue of scene loads. LoadScene and LoadSceneAsync
 * only resolve the name and queue a request; ProcessSceneLoads, called from PlayerLoop::Step,
 * carries the requests out in order. While a builder runs, its scene is set as buildingScene, and
 * TargetSceneForNewObject returns that scene for new objects. A handle of 0 stands for no scene.
 */
#include "engine/core/SceneManager.h"

#include <algorithm>

#include "core/EngineState.h"
#include "core/PlayerLoop.h"
#include "bundles/BundleScenes.h"
#include "engine/core/Console.h"

namespace engine {

namespace internal {

SceneData* FindScene(int handle) {
    EngineState* st = State();
    if (!st) return nullptr;
    if (st->persistentScene && st->persistentScene->handle == handle) return st->persistentScene.get();
    for (auto& s : st->scenes)
        if (s->handle == handle) return s.get();
    return nullptr;
}

SceneData& TargetSceneForNewObject() {
    EngineState& st = RequireState();
    // The scene being built comes before the active one; otherwise objects of an additive load
    // would land in the scene that was active before.
    if (st.buildingScene) return *st.buildingScene;
    // The persistent scene is passed over as a default target even if it is the active one.
    if (SceneData* active = FindScene(st.activeScene); active && active != st.persistentScene.get()) return *active;
    if (st.scenes.empty()) {
        auto scene = std::make_unique<SceneData>();
        scene->handle = st.nextSceneHandle++;
        scene->name = "Untitled";
        st.scenes.push_back(std::move(scene));
    }
    // Also replaces an active handle that no longer belongs to a loaded scene.
    st.activeScene = st.scenes.front()->handle;
    return *st.scenes.front();
}

namespace {

const SceneEntry* FindEntry(const std::string& key) {
    EngineState& st = RequireState();
    // The first match in registration order wins. An empty path means that none was given, so it
    // does not match an empty key.
    for (const auto& e : st.sceneRegistry)
        if (e.name == key || (!e.path.empty() && e.path == key)) return &e;
    return nullptr;
}

// Resolves a load request: a registered name or path, or the scene path of a loaded bundle,
// which maps to the registered builder it names. Bundle scenes are resolved when the load is
// asked for, so that unloading the bundle afterwards does not cancel it.
bool Resolve(const std::string& key, PendingSceneLoad& load) {
    // Registered names and paths take precedence over the scene paths of bundles.
    if (FindEntry(key)) {
        load.key = key;
        return true;
    }
    std::string builder;
    if (ResolveBundleScene(key, builder) && FindEntry(builder)) {
        // key names the builder to run, while bundleScenePath keeps the requested path, from which
        // CarryOut takes the new scene's name and path.
        load.key = builder;
        load.bundleScenePath = key;
        return true;
    }
    return false;
}

void ReportUnknown(const std::string& key) {
    Debug::LogError("Scene '" + key +
                    "' couldn't be loaded because it has not been added to the build settings or the AssetBundle has "
                    "not been loaded.");
}

void CarryOut(const PendingSceneLoad& load) {
    EngineState& st = RequireState();
    // Looked up again, because the scene may have been unregistered since the request was queued.
    const SceneEntry* entry = FindEntry(load.key);
    if (!entry) {
        ReportUnknown(load.key);
        return;
    }
    SceneEntry copy = *entry;  // the builder may register scenes
    if (load.mode == LoadSceneMode::Single) {
        std::vector<std::unique_ptr<SceneData>> old;
        // Once swapped out, the old scenes are no longer found by FindScene while their objects
        // are destroyed. The persistent scene is held apart from this list, so its objects
        // survive.
        old.swap(st.scenes);
        for (auto& scene : old) {
            auto roots = scene->roots;
            for (const auto& go : roots) {
                PlayerLoop::MarkTree(*go);
                PlayerLoop::DestroyNow(go);
            }
        }
    }
    auto scene = std::make_unique<SceneData>();
    scene->handle = st.nextSceneHandle++;
    scene->name = load.bundleScenePath.empty() ? copy.name : BundleSceneName(load.bundleScenePath);
    scene->path = load.bundleScenePath.empty() ? copy.path : load.bundleScenePath;
    // Points at the scene itself, not at the vector's element, so it stays valid if st.scenes
    // grows.
    SceneData* raw = scene.get();
    st.scenes.push_back(std::move(scene));
    // An additive load becomes active only when no scene is active yet.
    if (load.mode == LoadSceneMode::Single || st.activeScene == 0) st.activeScene = raw->handle;
    SceneData* previousBuilding = st.buildingScene;
    st.buildingScene = raw;
    PlayerLoop::Guarded([&] {
        if (copy.builder) copy.builder();
    });
    // Reached even when the builder throws, since Guarded catches the exception; the partly built
    // scene then stays loaded.
    st.buildingScene = previousBuilding;
}

}  // namespace

void ProcessSceneLoads() {
    EngineState& st = RequireState();
    while (!st.pendingLoads.empty()) {
        PendingSceneLoad& front = st.pendingLoads.front();
        if (front.operation && !front.operation->allowSceneActivation()) {
            // Progress rests at 0.9 until activation is allowed; the request is looked at again on
            // the next call.
            front.operation->SetProgress(0.9f);
            return;  // later loads wait behind it, in order
        }
        // Taken out of the queue before it runs, because the builder may queue more loads and make
        // the vector reallocate, which would leave front dangling. The loop picks up such loads in
        // the same call.
        PendingSceneLoad load = std::move(front);
        st.pendingLoads.erase(st.pendingLoads.begin());
        CarryOut(load);
        // Completes even if the scene was no longer registered or its builder threw, so code
        // waiting on the operation is not held up.
        if (load.operation) load.operation->Complete();
    }
}

void ResetScenes() {
    EngineState& st = RequireState();
    // No destroy hooks are called from here, and the registry and the persistent scene are left
    // alone.
    st.scenes.clear();
    st.pendingLoads.clear();
    st.activeScene = 0;
    st.buildingScene = nullptr;
}

}  // namespace internal

void SceneManager::RegisterScene(const std::string& name, Builder builder, const std::string& path) {
    auto& reg = internal::RequireState().sceneRegistry;
    for (auto& e : reg) {
        // The name is the key: registering it again replaces builder and path in place.
        if (e.name == name) {
            e.builder = std::move(builder);
            e.path = path;
            return;
        }
    }
    reg.push_back({name, path, std::move(builder)});
}

void SceneManager::UnregisterScene(const std::string& nameOrPath) {
    auto& reg = internal::RequireState().sceneRegistry;
    reg.erase(std::remove_if(reg.begin(), reg.end(),
                             [&](const internal::SceneEntry& e) { return e.name == nameOrPath || e.path == nameOrPath; }),
              reg.end());
}

bool SceneManager::HasScene(const std::string& nameOrPath) {
    // The filled-in request is thrown away; only whether it resolves matters.
    internal::PendingSceneLoad probe{};
    return internal::Resolve(nameOrPath, probe);
}

void SceneManager::LoadScene(const std::string& nameOrPath, LoadSceneMode mode) {
    internal::PendingSceneLoad load{{}, mode, nullptr, {}};
    if (!internal::Resolve(nameOrPath, load)) {
        internal::ReportUnknown(nameOrPath);
        return;
    }
    internal::RequireState().pendingLoads.push_back(std::move(load));
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& nameOrPath, LoadSceneMode mode) {
    internal::PendingSceneLoad load{{}, mode, nullptr, {}};
    if (!internal::Resolve(nameOrPath, load)) {
        internal::ReportUnknown(nameOrPath);
        // Null tells the caller that the name is unknown and nothing was queued.
        return nullptr;
    }
    load.operation = std::make_shared<AsyncOperation>();
    // Kept apart, because load is moved into the queue before the return.
    auto op = load.operation;
    internal::RequireState().pendingLoads.push_back(std::move(load));
    return op;
}

Scene SceneManager::GetActiveScene() {
    internal::EngineState& st = internal::RequireState();
    if (internal::SceneData* s = internal::FindScene(st.activeScene)) return {s->handle, s->name, s->path};
    return {};
}

std::vector<Scene> SceneManager::GetLoadedScenes() {
    std::vector<Scene> out;
    for (const auto& s : internal::RequireState().scenes) out.push_back({s->handle, s->name, s->path});
    return out;
}

int SceneManager::PersistentSceneHandle() noexcept {
    internal::EngineState* st = internal::State();
    return st && st->persistentScene ? st->persistentScene->handle : 0;
}

}  // namespace engine
