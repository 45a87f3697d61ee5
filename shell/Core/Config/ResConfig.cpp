#include "Core/Config/ResConfig.h"

#include <optional>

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

ResConfig::State* ResConfig::sState = nullptr;

bool ResConfig::sStale = false;

ResConfig::State& ResConfig::TheState() {
    if (!sState) {
        sState = new State();
    } else if (sStale) {
        *sState = State();  // in place: references handed out earlier stay valid
    }
    sStale = false;
    return *sState;
}

void ResConfig::Reset() { sStale = true; }

std::string ResConfig::Combine(const std::string& folder, const std::string& name) {
    if (folder.empty() || (!name.empty() && name.front() == '/')) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string& ResConfig::resourcesPath() { return TheState().resourcesPath; }

const std::string& ResConfig::resoucesDirName() {
    auto& name = TheState()._sResoucesDirName;
    if (!name) name = "AssetBundle/";
    return *name;
}

std::string& ResConfig::internalResDir() { return TheState().internalResDir; }
std::string& ResConfig::externalResDir() { return TheState().externalResDir; }
bool& ResConfig::s_UseBundle() { return TheState().s_UseBundle; }
std::vector<std::string>& ResConfig::sPreLoadBundles() { return TheState().sPreLoadBundles; }
std::map<std::string, ResConfig::ResAtlas>& ResConfig::sAtlasDict() { return TheState().sAtlasDict; }

void ResConfig::CreateAtlasRes() {
    sAtlasDict().insert_or_assign(
        "mainAtlas", ResAtlas("assets/firstpkg/atlas/mainatlas",
                              "Assets/Assets/firstpkg/Atlas/mainAtlas/mainAtlas.spriteatlasv2"));
}
