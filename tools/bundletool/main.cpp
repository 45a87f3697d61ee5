// bundletool: the build-side writer of asset bundles.
//
//   bundletool build <description.json> <output-folder> [--aes-key-file F] [--aes-iv-file F]
//   bundletool list <bundle-file>
//
// "build" writes the bundles of the description and the manifest bundle; the key and IV files
// hold Base64 text and are needed only for bundles marked "encrypted". "list" prints what a
// plain bundle holds. Exit status: 0 done, 1 failed (the reason on stderr), 2 bad usage.
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "BundleDescription.h"
#include "Core/Util/Base64.h"
#include "engine/bundles/AssetBundle.h"
#include "engine/bundles/AssetBundleManifest.h"
#include "engine/bundles/Assets.h"
#include "engine/bundles/MediaAssets.h"
#include "engine/bundles/ObjectTemplate.h"

namespace {

int Usage() {
    std::cerr << "usage: bundletool build <description.json> <output-folder> [--aes-key-file F] [--aes-iv-file F]\n"
                 "       bundletool list <bundle-file>\n";
    return 2;
}

std::string ReadBase64File(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read '" + path + "'");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Util::Base64::Decode(text);  // refuses a malformed text before anything is written
    return text;
}

const char* KindOf(const engine::Ref<engine::Object>& o) {
    if (engine::DynamicRefCast<engine::TextAsset>(o)) return "text";
    if (engine::DynamicRefCast<engine::Sprite>(o)) return "sprite";
    if (engine::DynamicRefCast<engine::AudioClip>(o)) return "audio";
    if (engine::DynamicRefCast<engine::VideoClip>(o)) return "video";
    if (engine::DynamicRefCast<engine::ObjectTemplate>(o)) return "template";
    if (engine::DynamicRefCast<engine::AssetBundleManifest>(o)) return "manifest";
    return "object";
}

int List(const std::string& file) {
    auto bundle = engine::AssetBundle::LoadFromFile(file);
    if (!bundle) return 1;
    std::cout << "bundle " << bundle->GetName() << "\n";
    for (const auto& name : bundle->GetAllAssetNames()) {
        auto asset = bundle->LoadAsset(name);
        std::cout << "  " << KindOf(asset) << " " << name << "\n";
        if (auto m = engine::DynamicRefCast<engine::AssetBundleManifest>(asset)) {
            for (const auto& r : m->records()) {
                std::cout << "    " << r.bundle << ":";
                for (const auto& d : r.allDependencies) std::cout << " " << d;
                std::cout << "\n";
            }
        }
    }
    for (const auto& path : bundle->GetAllScenePaths()) std::cout << "  scene " << path << "\n";
    bundle->Unload(true);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 2 && args[0] == "list") return List(args[1]);
        if (args.size() >= 3 && args[0] == "build") {
            bundletool::Options options;
            for (size_t i = 3; i < args.size(); i += 2) {
                if (i + 1 >= args.size()) return Usage();
                if (args[i] == "--aes-key-file")
                    options.aesKey = ReadBase64File(args[i + 1]);
                else if (args[i] == "--aes-iv-file")
                    options.aesIv = ReadBase64File(args[i + 1]);
                else
                    return Usage();
            }
            for (const auto& f : bundletool::BuildFromDescription(args[1], args[2], options)) std::cout << f << "\n";
            return 0;
        }
    } catch (const std::exception& e) {
        std::cerr << "bundletool: " << e.what() << "\n";
        return 1;
    }
    return Usage();
}
