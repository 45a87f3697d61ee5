// Scenes: named builders that create a scene's objects, loaded in single mode (every object not
// marked to survive is destroyed first) or additively. Main thread only.
//
// LoadScene takes effect at the start of the next frame, before that frame's first-frame hooks,
// as the engine's scene loads always have; LoadSceneAsync completes the same way, once its
// activation is allowed. An unknown scene name writes one error line and loads nothing.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/AsyncOperation.h"

namespace engine {

enum class LoadSceneMode { Single = 0, Additive = 1 };

struct Scene {
    int handle = 0;
    std::string name;
    std::string path;
    bool IsValid() const noexcept { return handle != 0; }
};

class SceneManager {
public:
    using Builder = std::function<void()>;

    // Registers (or replaces) the builder of a scene reachable by name and by path.
    static void RegisterScene(const std::string& name, Builder builder, const std::string& path = {});
    static void UnregisterScene(const std::string& nameOrPath);
    static bool HasScene(const std::string& nameOrPath);

    static void LoadScene(const std::string& nameOrPath, LoadSceneMode mode = LoadSceneMode::Single);
    // Null (with one error line) when the scene is unknown.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& nameOrPath,
                                                          LoadSceneMode mode = LoadSceneMode::Single);

    static Scene GetActiveScene();
    static std::vector<Scene> GetLoadedScenes();
    // The scene that holds the objects marked to survive loads.
    static int PersistentSceneHandle() noexcept;
};

}  // namespace engine
