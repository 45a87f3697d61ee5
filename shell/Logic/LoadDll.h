// The code loader component: turns the two code packages into running game logic. The start-up
// sequence adds it to the launch component's scene object when the hot update is over and starts
// its routine StartGame on it:
//
//   auto loader = gameObject()->AddComponent<LoadDll>();
//   loader->StartCoroutine(loader->StartGame());
//
// StartGame loads the game-logic package "generated/hotfix" (its entry "GameLogic.dll" is loaded
// with engine::CodeLoader), then the metadata package "generated/base" (every entry is offered
// to the metadata supplement), waits until both have been handled and calls the public static
// method "StartGame" of the class "GameEntry" of the loaded library. The packages are read
// through BundleMgr::LoadTextAsset (whole-file encrypted bundles), then ZipUtinity and
// CodePackage::ReadContainer (docs/UPDATE_FORMATS.md).
//
// The loaded library and the two flags are statics: they outlive the component, so a later start
// in the same process (the launch scene loaded again) loads nothing and calls the entry point
// again at once. Nothing is ever unloaded.
//
// Errors of reading a package (a missing file, no session key, damaged data, a repeated entry
// name, an image the loader refuses) end the routine and are written to the console by the
// engine; the entry point is then never called. A package that yields no text asset or no
// container leaves its flag unset: the wait for it ends after a time limit (the deployment
// setting "code_package_wait_seconds", default 30 s of real time) with an error line naming the
// missing package, and sShowConnectionFailurePage is called.
//
// Main thread only: the routines are stepped by the engine, the bundle loader calls back before
// it returns, and the statics are read and written only there.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Logic/CodePackage.h"
#include "engine/bundles/Assets.h"
#include "engine/core/Coroutine.h"
#include "engine/core/SceneObject.h"
#include "engine/runtime/CodeLoader.h"

class LoadDll : public engine::GameComponent {
public:
    // The decoded container of one package: its entries in container order, names distinct.
    using DllMap = std::vector<CodePackage::Entry>;

    static constexpr const char* kHotfixBundle = "generated/hotfix";
    static constexpr const char* kHotfixAsset = "Assets/Generated/Dlls/hotfix.bytes";
    static constexpr const char* kBaseBundle = "generated/base";
    static constexpr const char* kBaseAsset = "Assets/Generated/Dlls/base.bytes";
    static constexpr const char* kGameLogicEntry = "GameLogic.dll";
    static constexpr const char* kEntryType = "GameEntry";
    static constexpr const char* kEntryMethod = "StartGame";

    // The deployment setting that bounds the wait for both packages, in seconds of real time,
    // and its default (docs/DEPLOYMENT.md).
    static constexpr const char* kWaitSetting = "code_package_wait_seconds";
    static constexpr double kDefaultWaitSeconds = 30;

    // The call point of the loading screen's connection-failure page: called once when the wait
    // for the packages has timed out. Set by the launch road; nothing is shown while it is empty.
    static inline std::function<void()> sShowConnectionFailurePage;

    // The whole load and hand-over; the caller starts it on this component.
    engine::Routine StartGame();

    // Tests only: forgets the loaded library and the flags (the library itself stays loaded,
    // and loading its bytes again gives it back).
    static void ResetForTests();

private:
    static engine::Routine StartGameRoutine();
    static engine::Routine LoadGameDll();
    static engine::Routine LoadMetadataForAotAssembly();
    static engine::Routine RunDll();
    // Decodes the LZMA layer and the container of one package and hands the map, or none (for a
    // text asset without bytes), to callback when one is given.
    static void ItorLoadData(const engine::Ref<engine::TextAsset>& textAsset,
                             const std::function<void(const DllMap*)>& callback);
    // The wait limit from the deployment settings.
    static double WaitLimitSeconds();

    static inline std::shared_ptr<const engine::CodeLibrary> _gameDll;
    static inline bool mHotfixFlag = false;
    static inline bool mBaseFlag = false;
};
