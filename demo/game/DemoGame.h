// The sample game's one component, added by GameEntry.StartGame. Its routine walks the game's
// start-up steps in order on the launcher's framework, each printing a "[game]" line:
//
//   event bus   a game message sent on NotifyMgr comes back to the game's listener in the next
//               fixed step
//   timer       a repeating TimerEvent on ObjectMgr fires three times
//   bundle      a text asset of the installed bundle "ui/main" (with its manifest dependencies)
//               through BundleMgr
//   hand-back   the game has taken over from the loading screen
//
// The launch road adds its steps here: the SDK login goes before the hand-back, and the hand-back
// becomes LoadView.Release and quitting the launcher with status 0. Until then the hand-back
// sends GameEvent::CloseLoadUI, which the demo's stand-in launcher takes as the end of its run.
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
    static engine::Routine HandBack();
};
