// Engine-internal bridge between loaded asset bundles and the scene manager.
#pragma once

#include <string>
#include <string_view>

namespace engine::internal {

// When a loaded bundle references a scene with this exact path, sets builderName to the scene
// builder the reference maps to and returns true.
bool ResolveBundleScene(std::string_view scenePath, std::string& builderName);

// The name of a scene loaded from a bundle: its path's file name without extension.
std::string BundleSceneName(const std::string& path);

// Unloads every loaded bundle, destroying what was loaded from them (engine shutdown).
void UnloadAllBundles();

}  // namespace engine::internal
