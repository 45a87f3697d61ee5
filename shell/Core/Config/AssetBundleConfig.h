// Static bundle constants (suffix, manifest name, MD5-list file names, folder keys, highest
// background stage) and the bundle root. Fields are static accessors returning references;
// they get their defaults together at the first use of any of them, which needs a running
// engine (Application_Path is the engine's data folder). Main thread only.
#pragma once

#include <optional>
#include <string>

class AssetBundleConfig {
public:
    static std::string& Application_Path();   // data folder + "/"
    static std::string& RESOUCES_PATH();      // Application_Path + "Resources/"
    static std::string& Project_Path();       // Application_Path without its last 7 characters
    static std::string& ASSET_FILENAME();     // "AssetBundle": the manifest bundle
    static std::string& Asset_Path();         // "Assets/"
    static std::string& SUFFIX();             // ".ab"
    static std::string& AssetConfig();        // Application_Path + "../AssetBundleConfig/AssetConfig.txt"
    static std::string& AssetMd5Config();     // "Md5Config.txt"
    static std::string& AssetCdnMd5Config();  // "CdnMd5Config.txt"
    static std::string& FirstPkgPathKey();    // "firstpkg"
    static std::string& GeneratedKey();       // "generated"
    static std::string& dllKey();             // "funcdll"
    static std::string& BackCdnPath();        // "cdnextra"
    static std::string& BackCdnPath1();       // "cdnextraone"
    static std::string& BackCdnPath2();       // "cdnextratwo"
    static std::string& BackCdnPath3();       // "cdnextrathree"
    static std::string& BackCdnPath4();       // "cdnextrafour"
    static std::string& BackCdnPath5();       // "cdnextrafive"
    static int& MaxBackLoadState();           // 2

    // The bundle root: ResConfig::externalResDir() as it was at the first call, for good.
    static const std::string& AssetBundle_PATH();

    // Forgets every value; the next use sets the defaults again (tests).
    static void Reset();

private:
    struct State;  // the fields, Core/Config/ConfigState.h
};
