#include "Core/Config/UIConfigs.h"

std::vector<SViewCfg>& UIConfigs::Configs() {
    // The last entry is a placeholder the first-match lookup never returns.
    static auto* configs = new std::vector<SViewCfg>{
        SViewCfg(EUITYPE::LOAD, "assets/ui", "Assets/Scenes/Main/LobbyView", false, EUILAYER::MAIN),
        SViewCfg(EUITYPE::LOBBY, "assets/ui", "Assets/Assets/UI/LobbyView.prefab", false, EUILAYER::MAIN),
        SViewCfg(EUITYPE::BuildSelect, "assets/ui", "Assets/Assets/UI/BuildSelectView.prefab", false, EUILAYER::MAIN),
        SViewCfg(EUITYPE::LOAD, "", "", false, EUILAYER::MAIN),
    };
    return *configs;
}

SViewCfg* UIConfigs::GetUIConfig(EUITYPE type) {
    for (auto& cfg : Configs())
        if (cfg.type == type) return &cfg;
    return nullptr;
}
