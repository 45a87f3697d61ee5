// The launcher's view of the loading screen from outside: after each frame's updates it reads
// the screen of the current launch component (LaunchApp::sInstance->mLoadView) and
//
//   - prints one "[screen]" line to stdout whenever the caption, the percentage or the page
//     shown changes ("[screen] 正在更新资源:1.5MB/3MB | 50% | page -"), and one line when the
//     game logic has released the screen;
//   - with a screenshot folder, writes a PNG of the UI (1280x720) at the first frame, at each
//     page change, each time the bar's shown fill enters another tenth, and once when the game
//     logic has released the screen (NNN-<what>.png);
//   - headless, where no player can press a button, ends the run when a page shows that waits
//     for one (connection failure: status 1, new app version: 3, restart required, mobile data
//     or privacy: 4), once the failure report has left (or after 3 s).
//
// It sits on a persistent object, so it outlives the launch scene. Main thread.
#pragma once

#include <memory>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/ui/UiRenderer.h"

class ScreenWatcher : public engine::GameComponent {
public:
    struct Options {
        std::string screenshotFolder;  // empty: no screenshots
        bool headless = false;
    };
    static constexpr int kExitConnectionFailure = 1, kExitNewVersion = 3, kExitWaitsForPlayer = 4;

    static engine::Ref<ScreenWatcher> Create(Options options);

protected:
    void LateUpdate() override;

private:
    struct State {
        std::string caption, percentage, page;
        int tenth = -1;
    };
    void Screenshot(const std::string& what);
    void StopWhenNobodyCanAnswer(const std::string& page, int status);

    Options mOptions;
    bool mSeen = false, mReleased = false;
    State mLast;
    int mShots = 0;
    std::unique_ptr<engine::ui::UiRenderer> mRenderer;
    // Headless stop: the page that waits and when it showed.
    std::string mWaitingPage;
    double mWaitingSince = 0;
};
