// The launch scene as data: a scene description (engine/ui/SceneDescription.h) holds the main
// loop ObjectMgr, the launch component LaunchApp and the loading screen LoadView with every
// page, label, image and button wired by reference. RegisterComponents makes those three types
// known to the engine UI's ComponentRegistry under their names, with the fields the description
// sets; Register then registers the scene "Launch" that builds a description file. The sample's
// description is demo/data/Scenes/Launch.json. Main thread.
#pragma once

#include <string>

class LaunchScene {
public:
    static constexpr const char* kSceneName = "Launch";

    // "ObjectMgr" (mResTrans, mBlurMaterial is not data), "LaunchApp" (mLoadView) and "LoadView"
    // (its pages, bars, marker, labels and buttons). Registering again replaces the entries.
    static void RegisterComponents();
    // RegisterComponents, then the scene "Launch", whose load builds the description file.
    static void Register(const std::string& descriptionFile);
};
