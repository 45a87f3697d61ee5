#include "Core/Config/AssetBundleConfig.h"

#include <vector>

#include "Core/Config/ConfigState.h"
#include "Core/Config/ResConfig.h"
#include "engine/core/Application.h"
#include "engine/io/Encoding.h"

namespace {

// The folder above a trailing "Assets/": the path without its last 7 characters, counted as
// the class library counts them (UTF-16 units, so a character outside the basic plane counts
// two; one cut in half goes whole, since half of it cannot be written in UTF-8). A path shorter
// than that gives the empty text rather than failing the whole configuration.
std::string DropLast7(const std::string& path) {
    std::vector<size_t> starts;  // byte offset of each code point
    std::vector<int> units;      // its UTF-16 length
    for (size_t pos = 0; pos < path.size();) {
        const auto cp = engine::utf8::Decode(path, pos);
        starts.push_back(pos);
        units.push_back(cp.value >= 0x10000 ? 2 : 1);
        pos += cp.length;
    }
    int dropped = 0;
    size_t keep = starts.size();
    while (keep > 0 && dropped < 7) dropped += units[--keep];
    return dropped < 7 ? std::string() : path.substr(0, starts[keep]);
}

}  // namespace

struct AssetBundleConfig::State {
    std::string Application_Path = engine::Application::dataPath() + "/";
    std::string RESOUCES_PATH = Application_Path + "Resources/";
    std::string Project_Path = DropLast7(Application_Path);
    std::string ASSET_FILENAME = "AssetBundle";
    std::string Asset_Path = "Assets/";
    std::string SUFFIX = ".ab";
    std::string AssetConfig = Application_Path + "../AssetBundleConfig/AssetConfig.txt";
    std::string AssetMd5Config = "Md5Config.txt";
    std::string AssetCdnMd5Config = "CdnMd5Config.txt";
    std::string FirstPkgPathKey = "firstpkg";
    std::string GeneratedKey = "generated";
    std::string dllKey = "funcdll";
    std::string BackCdnPath = "cdnextra";
    std::string BackCdnPath1 = "cdnextraone";
    std::string BackCdnPath2 = "cdnextratwo";
    std::string BackCdnPath3 = "cdnextrathree";
    std::string BackCdnPath4 = "cdnextrafour";
    std::string BackCdnPath5 = "cdnextrafive";
    int MaxBackLoadState = 2;
    std::optional<std::string> _sAssetPath;
};

void AssetBundleConfig::Reset() { ConfigState<State>::Reset(); }

const std::string& AssetBundleConfig::AssetBundle_PATH() {
    auto& path = ConfigState<State>::Get()._sAssetPath;
    if (!path) path = ResConfig::externalResDir();
    return *path;
}

CONFIG_FIELD(AssetBundleConfig, Application_Path)
CONFIG_FIELD(AssetBundleConfig, RESOUCES_PATH)
CONFIG_FIELD(AssetBundleConfig, Project_Path)
CONFIG_FIELD(AssetBundleConfig, ASSET_FILENAME)
CONFIG_FIELD(AssetBundleConfig, Asset_Path)
CONFIG_FIELD(AssetBundleConfig, SUFFIX)
CONFIG_FIELD(AssetBundleConfig, AssetConfig)
CONFIG_FIELD(AssetBundleConfig, AssetMd5Config)
CONFIG_FIELD(AssetBundleConfig, AssetCdnMd5Config)
CONFIG_FIELD(AssetBundleConfig, FirstPkgPathKey)
CONFIG_FIELD(AssetBundleConfig, GeneratedKey)
CONFIG_FIELD(AssetBundleConfig, dllKey)
CONFIG_FIELD(AssetBundleConfig, BackCdnPath)
CONFIG_FIELD(AssetBundleConfig, BackCdnPath1)
CONFIG_FIELD(AssetBundleConfig, BackCdnPath2)
CONFIG_FIELD(AssetBundleConfig, BackCdnPath3)
CONFIG_FIELD(AssetBundleConfig, BackCdnPath4)
CONFIG_FIELD(AssetBundleConfig, BackCdnPath5)
CONFIG_FIELD(AssetBundleConfig, MaxBackLoadState)
