// Static resource roots: the packaged read-only bundle root (internalResDir) and the writable
// bundle root (externalResDir), each the engine's folder joined with "AssetBundle/", plus an
// atlas table that only the game logic uses. Fields are static accessors returning references;
// they get their defaults together at the first use of any of them, which needs a running
// engine (the folders are the engine's). Main thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

class ResConfig {
public:
    class ResAtlas {
    public:
        ResAtlas(std::string bundle, std::string atlas) : bundleName(std::move(bundle)), atlasName(std::move(atlas)) {}
        std::string bundleName;
        std::string atlasName;
    };

    static std::string& resourcesPath();   // data folder joined with "Generated"
    static const std::string& resoucesDirName();  // "AssetBundle/"
    static std::string& internalResDir();  // packaged folder joined with "AssetBundle/"
    static std::string& externalResDir();  // writable folder joined with "AssetBundle/"
    static bool& s_UseBundle();            // false
    static std::vector<std::string>& sPreLoadBundles();
    static std::map<std::string, ResAtlas>& sAtlasDict();

    // Sets sAtlasDict["mainAtlas"], replacing an earlier entry.
    static void CreateAtlasRes();

    // Forgets every value; the next use sets the defaults again (tests).
    static void Reset();

    // Joins a folder and a name the way the class library's path combination does: a rooted
    // name or an empty folder gives the name; otherwise one '/' between them.
    static std::string Combine(const std::string& folder, const std::string& name);

private:
    struct State;  // the fields, Core/Config/ConfigState.h
};
