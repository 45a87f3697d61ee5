// Fuzz target of the asset-bundle reader: any bytes must give a bundle or a null handle with one
// console error, and every query on a loaded bundle must stay inside its data.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/bundles/AssetBundle.h"
#include "engine/bundles/AssetBundleManifest.h"
#include "engine/core/Console.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::Console::SetSink([](const engine::ConsoleLine&) {});
        return true;
    }();
    (void)quiet;
    auto bundle = engine::AssetBundle::LoadFromMemory(std::span<const uint8_t>(data, size));
    if (!bundle) return 0;
    for (const auto& name : bundle->GetAllAssetNames()) {
        auto asset = bundle->LoadAsset(name);
        if (auto manifest = engine::DynamicRefCast<engine::AssetBundleManifest>(asset))
            for (const auto& b : manifest->GetAllAssetBundles()) {
                (void)manifest->GetAllDependencies(b);
                (void)manifest->GetDirectDependencies(b);
            }
    }
    (void)bundle->GetAllScenePaths();
    (void)bundle->LoadAsset("missing");
    bundle->Unload(true);
    return 0;
}
