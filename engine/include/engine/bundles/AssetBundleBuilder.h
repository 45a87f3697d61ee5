// Writes asset bundles in the engine's bundle format (docs/BUNDLE_FORMAT.md). Used by the
// build-side bundle tool (tools/bundletool), by tests and by benchmarks; it needs no running
// engine and keeps no shared state, so any thread may use its own builder.
//
//   engine::AssetBundleBuilder b("ui/main.ab");
//   b.AddTextAsset("Assets/Texts/hello.txt", "hello").AddScene("Assets/Scenes/Main.scene", "Main");
//   b.WriteTo(root + "ui/main.ab");
//
// Invalid input (an empty name, two assets of one name and type, a payload beyond the format's
// 4 GiB limit) raises ArgumentException; WriteTo raises IOException when the file cannot be
// written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/bundles/AssetBundleManifest.h"
#include "engine/core/Math.h"

namespace engine {

class AssetBundleBuilder {
public:
    struct TemplateNode {
        std::string name;
        bool active = true;
        Vector3 localPosition{};
        Vector3 localScale = Vector3::one();
        std::vector<TemplateNode> children;
    };

    explicit AssetBundleBuilder(std::string bundleName);

    AssetBundleBuilder& AddTextAsset(std::string name, std::vector<uint8_t> bytes);
    AssetBundleBuilder& AddTextAsset(std::string name, std::string_view text);
    AssetBundleBuilder& AddSprite(std::string name, uint32_t width, uint32_t height, std::vector<uint8_t> pixels);
    AssetBundleBuilder& AddAudioClip(std::string name, uint32_t frequency, uint32_t channels,
                                     std::vector<uint8_t> samples);
    AssetBundleBuilder& AddVideoClip(std::string name, uint32_t width, uint32_t height, std::vector<uint8_t> data);
    AssetBundleBuilder& AddObjectTemplate(std::string name, const TemplateNode& root);
    // A scene reference: the scene's path in the bundle and the registered scene builder it maps to.
    AssetBundleBuilder& AddScene(std::string scenePath, std::string builderName);
    // The manifest asset of the manifest bundle; records as ComputeManifest gives them.
    AssetBundleBuilder& AddManifest(std::vector<AssetBundleManifest::Record> records,
                                    std::string name = "AssetBundleManifest");

    std::vector<uint8_t> Build() const;
    // Builds and writes the file, creating missing folders.
    void WriteTo(const std::string& path) const;

    // The manifest records of bundles given with their direct dependencies. Each bundle's full
    // list is: every direct dependency in its order, each followed at once by its own full list,
    // skipping bundles already listed and the bundle itself (so cycles end). A dependency that
    // is not among the given bundles is listed as a leaf.
    static std::vector<AssetBundleManifest::Record> ComputeManifest(
        const std::vector<std::pair<std::string, std::vector<std::string>>>& directDependencies);

private:
    struct Entry {
        uint8_t type;
        std::string name;
        std::vector<uint8_t> data;
    };
    AssetBundleBuilder& Add(uint8_t type, std::string name, std::vector<uint8_t> data);

    std::string mBundleName;
    std::vector<Entry> mEntries;
};

}  // namespace engine
