#include "ScreenWatcher.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "Core/Component/ObjectMgr.h"
#include "Logic/LaunchApp.h"
#include "Logic/LoadView.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Time.h"

using GameMain::Scripts::Runtime::Logic::LoadView;

namespace {

constexpr int kShotWidth = 1280, kShotHeight = 720;
// How long a headless run waits for the failure report before it stops anyway.
constexpr double kReportGraceSeconds = 3;

bool Shown(const engine::Ref<engine::SceneObject>& page) { return page && page->activeInHierarchy(); }

std::string Text(const engine::Ref<engine::ui::Text>& label) { return label ? label->text() : std::string("?"); }

}  // namespace

engine::Ref<ScreenWatcher> ScreenWatcher::Create(Options options) {
    auto object = engine::SceneObject::Create("[Launcher]");
    engine::KeepAcrossSceneLoads(object);
    auto watcher = object->AddComponent<ScreenWatcher>();
    watcher->mOptions = std::move(options);
    if (!watcher->mOptions.screenshotFolder.empty()) std::filesystem::create_directories(watcher->mOptions.screenshotFolder);
    return watcher;
}

void ScreenWatcher::LateUpdate() {
    const auto launch = LaunchApp::sInstance;
    if (!launch) return;
    const auto view = launch->mLoadView;
    if (!view) {
        if (mSeen && !mReleased) {
            mReleased = true;
            std::printf("[screen] released: the game has taken over\n");
            std::fflush(stdout);
            // The game's own screen from here on (the sample game shows the memory monitor).
            if (!mOptions.screenshotFolder.empty()) Screenshot("released");
        }
        return;
    }
    mSeen = true;

    // The page shown (the last of this list when several are; the sample scene draws them in
    // this order).
    State now{Text(view->mProgressText), Text(view->mProgress), "-", 0};
    int waitStatus = 0;
    const struct {
        engine::Ref<engine::SceneObject> LoadView::*page;
        int headlessStatus;  // 0: the page does not wait for the player
    } pages[] = {{&LoadView::mProbhibitPage, kExitConnectionFailure}, {&LoadView::mDataNetWorkPage, kExitWaitsForPlayer},
                 {&LoadView::mErroPage, kExitNewVersion},              {&LoadView::mUpdateComplatedPage, kExitWaitsForPlayer},
                 {&LoadView::mPrivacyPage, kExitWaitsForPlayer},       {&LoadView::mApkLoadPage, 0}};
    for (const auto& p : pages) {
        const auto& page = view.get()->*p.page;
        if (!Shown(page)) continue;
        now.page = page->GetName();
        if (p.headlessStatus) waitStatus = p.headlessStatus;
    }
    now.tenth = static_cast<int>(std::floor(std::clamp(view->currentFill(), 0.0f, 1.0f) * 10));

    const bool firstLook = mLast.tenth < 0;
    if (firstLook || now.caption != mLast.caption || now.percentage != mLast.percentage || now.page != mLast.page) {
        std::printf("[screen] %s | %s | page %s\n", now.caption.c_str(), now.percentage.c_str(), now.page.c_str());
        std::fflush(stdout);
    }
    if (!mOptions.screenshotFolder.empty()) {
        if (firstLook)
            Screenshot("start");
        else if (now.page != mLast.page)
            Screenshot("page-" + now.page);
        else if (now.tenth != mLast.tenth)
            Screenshot("progress-" + std::to_string(now.tenth * 10));
    }
    mLast = now;
    if (mOptions.headless && waitStatus) StopWhenNobodyCanAnswer(now.page, waitStatus);
}

void ScreenWatcher::Screenshot(const std::string& what) {
    if (!mRenderer) mRenderer = std::make_unique<engine::ui::UiRenderer>(kShotWidth, kShotHeight);
    mRenderer->Render();
    char name[32];
    std::snprintf(name, sizeof name, "%03d-", ++mShots);
    const auto path = std::filesystem::path(mOptions.screenshotFolder) / (name + what + ".png");
    if (!mRenderer->SavePng(path.string())) engine::Debug::LogWarning("[launcher] could not write " + path.string());
}

void ScreenWatcher::StopWhenNobodyCanAnswer(const std::string& page, int status) {
    if (engine::Application::isQuitRequested()) return;
    if (mWaitingPage != page) {
        mWaitingPage = page;
        mWaitingSince = engine::Time::realtimeSinceStartup();
    }
    // Let the failure report leave first: the request pump holds it until its reply is in.
    const auto loop = ObjectMgr::GetInstance();
    const bool pending = loop && loop->PendingRequestCount() > 0;
    if (pending && engine::Time::realtimeSinceStartup() - mWaitingSince < kReportGraceSeconds) return;
    engine::Debug::Log("[launcher] headless: the page " + page + " waits for a player; stopping with exit status " +
                       std::to_string(status));
    engine::Application::Quit(status);
}
