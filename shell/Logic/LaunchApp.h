// The launch component of the launch scene: starts the shell. It records itself as the launch
// instance when it is created; on its first frame it configures the process (stack-trace modes,
// the HTTP connection limit, the stored quality level, background running, screen sleep, the
// certificate list, the app version code, the device id, the build flavour), starts the SDKs
// once per process, registers for the hot update's results and lets the loading screen begin
// the hot update. When the update is over it creates the bundle loaders, pushes the file roots
// and hands over to the code loader (LoadDll) on its own scene object; when the game returned to
// the launcher after a code package was replaced, it shows the restart-required page instead,
// because a loaded game-logic library cannot be replaced in the running process.
//
// The first-frame steps are not guarded: an error ends the sequence where it happens (the
// engine reports it), and the update does not start.
//
// The public statics are the game logic's interface: it reads sInstance and sets sReturnGame.
// Main thread only: the engine's hooks, the result handlers in the event bus's dispatch and the
// code loader's routine.
#pragma once

#include <vector>

#include "Core/Const/GameEvent.h"
#include "Core/Notify/Listener.h"
#include "engine/core/SceneObject.h"

namespace GameMain::Scripts::Runtime::Logic {
class LoadView;
}

class LaunchApp : public engine::GameComponent {
public:
    // The launch component, set when one is created (the launch scene loaded again replaces it);
    // never cleared.
    static inline engine::Ref<LaunchApp> sInstance;
    // Set by the game logic when it comes back to the launcher; the shell only reads it.
    static inline bool sReturnGame = false;
    // Raised by the hot update's list checks when a code package ("hotfix.ab", "base.ab") is among
    // the files to download; read when the update is over. Never cleared.
    static inline bool sCodeUpdated = false;

    // The loading screen of the launch scene (scene data).
    engine::Ref<GameMain::Scripts::Runtime::Logic::LoadView> mLoadView;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // The three result handlers: HotUpdateOver, HotUpdateFail, DownLoadApp.
    void regNotifies();
    // Nothing when msgId is registered already; else registers callback with the event bus
    // (created if needed) on behalf of this component.
    void regNotify(GameEvent msgId, NotifyCallback callback);
    // Removes this component's registrations when the bus lives (none is created), then forgets
    // them in every case.
    void unRegNotifies();

    const std::vector<GameEvent>& registeredEvents() const noexcept { return mEvents; }

private:
    void onHotUpdateOver();
    void onHotUpdateFail();
    void onHotUpdateLoadApp();
    // The bundle loaders, the file roots, then a LoadDll on this scene object with its StartGame.
    void startGame();
    // The writable bundle root as file root, then the search paths "Lua", "Configs", "funcdll".
    void initFileRoot();
    // The rewarded-ads manager, the crash-report stub and SDKManager::ReqInit, once per process
    // (AppConfig::InitedSdk).
    void InitSDKs();

    std::vector<GameEvent> mEvents;
};
