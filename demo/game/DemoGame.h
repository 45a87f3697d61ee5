// The sample game's one component, added by GameEntry.StartGame. Its routine walks the game's
// start-up steps in order on the launcher's framework, each printing a "[game]" line:
//
//   event bus    a game message sent on NotifyMgr comes back to the game's listener in the next
//                fixed step
//   timer        a repeating TimerEvent on ObjectMgr fires three times
//   bundle       a text asset of the installed bundle "ui/main" (with its manifest dependencies)
//                through BundleMgr
//   login        SDKManager::ReqLogin through the channel SDK (on the desktop its stand-in,
//                which the launcher gives a demo account); the "login" notification's result
//   hand-back    LoadView.Release: the game has taken over from the loading screen
//   background   the background loader started by the update stores its stage (or 20 s pass)
//   quit         the application quits with status 0, which ends the launcher
//
// Main thread only.
#pragma once

#include <string>

#include "engine/core/Coroutine.h"
#include "engine/core/SceneObject.h"

class DemoGame : public engine::GameComponent {
public:
    // One "[game]" line on the console.
    static void Say(const std::string& line);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    static engine::Routine Run(engine::Ref<DemoGame> self);
    static engine::Routine UseEventBus(engine::Ref<DemoGame> self);
    static engine::Routine UseTimer();
    static engine::Routine UseBundles();
    static engine::Routine LogIn();
    static void HandBack();
    static engine::Routine AwaitBackgroundStage();
};
