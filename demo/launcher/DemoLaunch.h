// DemoLaunch: the demo's stand-in for the launch component, which is not built yet. It sits in
// the demo's launch scene next to ObjectMgr and does what the launch component will do, with the
// framework pieces that exist:
//
//   first frame   the start-up settings (stack-trace modes, connection limit, quality,
//                 background running, certificates, app version code, device id, build flavour),
//                 the listeners, then HotUpdateMgr::BeginHotUpdate: the real step machine brings
//                 the writable bundle root up to date and hands the next stage to the background
//                 loader
//   hand-over     on HotUpdateOver: the bundle loaders and file roots, then the code loader
//                 LoadDll on this component's object, which loads the two code packages and
//                 calls the sample game's GameEntry.StartGame; the game's hand-back
//                 (CloseLoadUI) ends the road once the background loader has stored its stage
//
// Every event-bus message of the update and of the background loader is printed as an
// "[event]" line, and every step of the stand-in as a "[demo]" line. HotUpdateConnectError ends
// the demo (it has no player to press "try again"), DownLoadApp too. The application quits with
// sExitCode: 0 done, 1 failed, 3 stopped because a newer app is published.
//
// Main thread only: the hand-over is a routine on ObjectMgr, the listeners run in the bus dispatch.
#pragma once

#include "engine/core/SceneObject.h"

class DemoLaunch : public engine::GameComponent {
public:
    static constexpr int kExitDone = 0, kExitFailed = 1, kExitNewAppPublished = 3;

    // -1 until the road ends.
    static inline int sExitCode = -1;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void RegisterListeners();
    void OnHotUpdateOver();
    void OnHotUpdateConnectError();
    void OnDownLoadApp();
};
