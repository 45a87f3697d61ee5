// The loading screen of the launch scene. It shows the hot update's progress as a caption, a
// percentage and an eased progress bar with a marker riding on its fill edge; it shows the pages
// the update needs from the player (connection failure, mobile-data consent, new app version,
// restart required, privacy consent) and an app-download page with its own bar and figures; and
// it reports a failed update to the game's report service ("abort_load" with action "crash").
// It learns everything from event-bus messages, which the hot update and the loaded game logic
// send; it starts the hot update, resumes it from the mobile-data page, and the game logic
// removes it with Release once the game has taken over.
//
// Every page, label, image and button is a reference set by the launch scene (scene data), and
// which page holds which button is the scene's choice too. On its first frame the screen
// registers its 14 bus listeners and wires its 9 buttons, before any update message is
// dispatched (the bus dispatches in later fixed steps). The captions always come from the
// caption table (SetLanguage). The three link sites are deployment settings ("link_portal",
// "link_agreement", "link_privacy", docs/DEPLOYMENT.md); links and the store URL open through
// engine::Application::OpenURL, and the quit buttons quit the application (exit status 0).
//
// Release is the only way its registrations go: a screen destroyed otherwise leaves them with the
// bus, where they stay safe no-ops (they hold a handle, not the screen).
//
// Main thread only: the listeners run in the bus's fixed-step dispatch, the bar eases in the
// fixed step, the app-download figures update each frame, and the report's completion runs in
// the main loop's request pump.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Core/Const/GameEvent.h"
#include "Core/Notify/Listener.h"
#include "engine/core/Args.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

struct LoadViewTestAccess;

namespace GameMain::Scripts::Runtime::Logic {

class LoadView : public engine::GameComponent {
public:
    // Deployment settings: the https base URLs of the three link sites.
    static constexpr const char* kPortalSetting = "link_portal";
    static constexpr const char* kAgreementSetting = "link_agreement";
    static constexpr const char* kPrivacySetting = "link_privacy";

    // Pages.
    engine::Ref<engine::SceneObject> mProbhibitPage;         // connection failure
    engine::Ref<engine::SceneObject> mDataNetWorkPage;       // mobile-data consent
    engine::Ref<engine::SceneObject> mErroPage;              // new app version
    engine::Ref<engine::SceneObject> mUpdateComplatedPage;   // restart required
    engine::Ref<engine::SceneObject> mPrivacyPage;           // privacy consent
    engine::Ref<engine::SceneObject> mApkLoadPage;           // app download
    // The main bar, its marker, the caption and the percentage.
    engine::Ref<engine::ui::Image> mProgressImg;
    engine::Ref<engine::ui::RectTransform> mBirdImg;
    engine::Ref<engine::ui::Text> mProgressText;
    engine::Ref<engine::ui::Text> mProgress;
    // The app-download bar and its speed, size and remaining-time labels.
    engine::Ref<engine::ui::Image> mProgressImgB;
    engine::Ref<engine::ui::Text> mApkLoadSpeed, mApkLoadProgress, mApkLoadTime;
    // Buttons.
    engine::Ref<engine::ui::Button> mCancelBtn, mConsumeBtn, outBtn, mUserBtn, mPrivacyBtn, mcancelPBtn, mconfirmPBtn,
        mBackBtn, mDownLoadedBtn;

    // Starts the hot update (HotUpdateMgr::BeginHotUpdate). Called by the start-up sequence and
    // after privacy consent.
    void BeginHotUpdate();
    // Shows the restart-required page. Called by the start-up sequence.
    void OpenAppQuitPage();
    // Shows the privacy page. For the game logic.
    void OpenPrivacyPage();
    // Shows the connection-failure page; the start-up sequence connects the code loader's
    // time limit to it (LoadDll::sShowConnectionFailurePage).
    void OpenConnectionFailurePage();
    // Removes the screen's bus registrations, then destroys its scene object. For the game logic.
    void Release();
    // The language the screen uses: simplified Chinese's text-table index (2).
    static int32_t GetLanguageType();

    // The shown fill of the main bar and its target (0 to 1).
    float currentFill() const noexcept { return mCurFillAmount; }
    float targetFill() const noexcept { return mFillAmount; }

protected:
    void Start() override;
    void FixedUpdate() override;
    void Update() override;

    void regNotify(GameEvent msgId, NotifyCallback callback);
    void unRegNotifies();

private:
    friend struct ::LoadViewTestAccess;

    void RegisterListeners();
    void WireButtons();

    // Listeners.
    void handleHotUpdateConnectError();
    void onLocalOver();
    void setLocalProgress();
    void setLocalTotal(double count);
    void setTotal(double totalKb);
    void setProgress(double doneKb);
    void setRemoteDataNetWork();
    void handleUpdateOver();
    void handleLoadConfig(double fraction);
    void handleDownLoadApp();
    void handleRequestGameCenter();
    void hotUpdateExtractLocal(int32_t value);
    void beginLoadApk();
    void showApkProgress(const engine::Args& args);

    // Buttons.
    void OnClickCancel();
    void OnClickConsume();
    void OnClickBack();
    void OnClickQuit();
    void OnClickCancelPrivacy();
    void OnClickPrivacy();
    void OnClickOpenUserUrl();
    void OnClickYisi();

    // The user-agreement and privacy links for a channel.
    static std::string UserUrl(const std::string& channel);
    static std::string PrivacyUrl(const std::string& channel);

    // Caption `index` of the caption table; "" outside it.
    std::string SetLanguage(int index) const;
    // A size in KB as text: "1.5MB", "1024B", "1MB" (below).
    static std::string getStr(double size);
    // Sets `percentage` from the fraction (rounded half to even) and the percentage label:
    // "99%" above 98, so a finished phase never shows 100%.
    void SetPercentage(double fraction);
    // The app-download figures' texts.
    static std::string SpeedText(double bytesPerSecond);
    static std::string RemainTimeText(double seconds);
    // The marker at x on the bar, its y kept.
    void MoveMarkerX(float x);
    void ShowPage(const engine::Ref<engine::SceneObject>& page);
    // The failure report "abort_load" to the report service.
    void SendFailureReport();

    float mFillAmount = 0;
    float mCurFillAmount = 0;
    double totalNum = 1.0;
    double mlocalProgress = 0;
    int percentage = 0;
    std::array<std::string, 7> strCN{"正在解析本地配置文件(不消耗流量)", "正在更新资源:", "正在加载配置",
                                     "正在校验远程资源", "校验客户端资源中(不消耗流量)",
                                     "正在加载本地资源(不消耗流量)", "正在获取服务器信息"};
    bool mApkDoadState = false;
    int64_t currentDownload = 0, totalDownload = 0;
    int64_t nextDownload = 0, nextTotal = 0;
    bool hasNewData = false;
    float lastCheckTime = 0;
    int64_t lastDownload = 0;
    std::string speedStr = "--", remainTimeStr = "--";
    std::vector<GameEvent> mEvents;
};

}  // namespace GameMain::Scripts::Runtime::Logic
