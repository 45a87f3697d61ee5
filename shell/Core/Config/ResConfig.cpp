#include "Core/Config/ResConfig.h"

#include <optional>

#include "Core/Config/ConfigState.h"
#include "engine/core/Application.h"

struct ResConfig::State {
    std::string resourcesPath = Combine(engine::Application::dataPath(), "Generated");
    std::optional<std::string> _sResoucesDirName;
    std::string internalResDir = Combine(engine::Application::packagedDataPath(), "AssetBundle/");
    std::string externalResDir = Combine(engine::Application::writableDataPath(), "AssetBundle/");
    bool s_UseBundle = false;
    std::vector<std::string> sPreLoadBundles;
    std::map<std::string, ResAtlas> sAtlasDict;
};

void ResConfig::Reset() { ConfigState<State>::Reset(); }

std::string ResConfig::Combine(const std::string& folder, const std::string& name) {
    if (folder.empty() || (!name.empty() && name.front() == '/')) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

CONFIG_FIELD(ResConfig, resourcesPath)
CONFIG_FIELD(ResConfig, internalResDir)
CONFIG_FIELD(ResConfig, externalResDir)
CONFIG_FIELD(ResConfig, s_UseBundle)
CONFIG_FIELD(ResConfig, sPreLoadBundles)
CONFIG_FIELD(ResConfig, sAtlasDict)

const std::string& ResConfig::resoucesDirName() {
    auto& name = ConfigState<State>::Get()._sResoucesDirName;
    if (!name) name = "AssetBundle/";
    return *name;
}

void ResConfig::CreateAtlasRes() {
    sAtlasDict().insert_or_assign(
        "mainAtlas", ResAtlas("assets/firstpkg/atlas/mainatlas",
                              "Assets/Assets/firstpkg/Atlas/mainAtlas/mainAtlas.spriteatlasv2"));
}
