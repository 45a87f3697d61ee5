// The small view table of the game logic's screens: which bundle and object template each view
// type uses. The shell itself does not read it. Main thread only.
#pragma once

#include <string>
#include <vector>

enum class EUITYPE { LOAD = 0, LOBBY = 1, BuildSelect = 2, BATTLE = 3 };
enum class EUILAYER { MAIN = 0, TOOL = 1, NOTICE = 2 };

class SViewCfg {
public:
    SViewCfg(EUITYPE type_, std::string bundle_, std::string prefab_, bool pool_, EUILAYER layer_)
        : type(type_), bundle(std::move(bundle_)), prefab(std::move(prefab_)), pool(pool_), layer(layer_) {}

    EUITYPE type;
    std::string bundle;
    std::string prefab;  // the object template's asset path
    int modelId = 0;
    bool pool;
    EUILAYER layer;
};

class UIConfigs {
public:
    static std::vector<SViewCfg>& Configs();
    // The first entry of that type, or null.
    static SViewCfg* GetUIConfig(EUITYPE type);
};
