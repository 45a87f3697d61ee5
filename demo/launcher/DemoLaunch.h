// DemoLaunch: the demo's stand-in for the launch component and the update step machine, which
// are not built yet. It sits in the demo's launch scene next to ObjectMgr and
// walks the launch road once, in a straight line, with the framework pieces that exist:
//
//   first frame   the start-up settings (stack-trace modes, connection limit, quality,
//                 background running, certificates, app version code, device id, build flavour)
//   local check   installed versus packaged "Header.bin"; a newer package replaces the writable
//                 bundle root with the packaged bundles
//   update info   POST {"ver","channel","platform","pkg"} as a system request; the reply fills
//                 AppConfig and unwraps the session key
//   remote        the published "Header.bin", then "Md5Config.txt" and "CdnMd5Config.txt":
//                 stale bundles deleted, new and changed ones downloaded, each stored only when
//                 its MD5 matches its list entry; the lists and the header saved
//   hand-over     on HotUpdateOver: the bundle loaders and file roots, then the code loader
//                 LoadDll on this component's object, which loads the two code packages and
//                 calls the sample game's GameEntry.StartGame; the game's hand-back
//                 (CloseLoadUI) ends the road
//
// The progress goes out on the event bus (HotUpdateExtractLocal ... HotUpdateOver) and a
// listener prints it. Every step prints a "[demo]" line. When the road ends the application
// quits with sExitCode: 0 done, 1 failed, 3 stopped because a newer app is published.
//
// Main thread only: the road is a routine on ObjectMgr, the listeners run in the bus dispatch.
#pragma once

#include <optional>
#include <string>

#include "engine/core/SceneObject.h"

class DemoLaunch : public engine::GameComponent {
public:
    static constexpr int kExitDone = 0, kExitFailed = 1, kExitNewAppPublished = 3;

    // Replaces the update-info URL that the installed header gives (the launcher's
    // --update-info-url, so that tests can use a server on a free port).
    static inline std::optional<std::string> sUpdateInfoUrl;
    // -1 until the road ends.
    static inline int sExitCode = -1;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void RegisterListeners();
    void OnHotUpdateOver();
};
