#include "Logic/LoadView.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "Core/Config/AppConfig.h"
#include "Core/Config/DeploymentSettings.h"
#include "Core/HotUpdate/HotUpdateMgr.h"
#include "Core/Util/Utils.h"
#include "Logic/NotifyRegistrations.h"
#include "Plugins/ZUrerodevu/XPlatformUtility.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/NumberText.h"
#include "engine/core/SettingsStore.h"
#include "engine/core/Time.h"

namespace GameMain::Scripts::Runtime::Logic {

namespace {

constexpr double kKiB = 1024, kMiB = 1048576, kGiB = 1073741824;

// The general form with at most 15 significant digits and no trailing zeros ("1.5", "1024").
std::string ShortNumber(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return std::string(buffer, result.ptr);
}

// Rounded half to even, as a whole number in int range (NaN gives 0).
int64_t RoundedToEven(double value) {
    if (std::isnan(value)) return 0;
    const double r = std::nearbyint(value);
    if (r >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (r <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int64_t>(r);
}

}  // namespace

void LoadView::Start() {
    RegisterListeners();
    WireButtons();
}

void LoadView::RegisterListeners() {
    auto self = engine::RefTo(this);
    // Listeners that take no arguments, then those that read theirs.
    auto plain = [&](GameEvent id, void (LoadView::*handler)()) {
        regNotify(id, [self, handler](const engine::Args&) {
            if (self) (self.get()->*handler)();
        });
    };
    auto withDouble = [&](GameEvent id, void (LoadView::*handler)(double)) {
        regNotify(id, [self, handler](const engine::Args& args) {
            if (self) (self.get()->*handler)(engine::ArgAs<double>(args, 0));
        });
    };
    plain(GameEvent::HotUpdateConnectError, &LoadView::handleHotUpdateConnectError);
    plain(GameEvent::HotUpdateLocalOver, &LoadView::onLocalOver);
    plain(GameEvent::HotUpdateLocalProgress, &LoadView::setLocalProgress);
    withDouble(GameEvent::HotUpdateLocalTotal, &LoadView::setLocalTotal);
    withDouble(GameEvent::HotUpdateRemoteTotal, &LoadView::setTotal);
    withDouble(GameEvent::HotUpdateRemote, &LoadView::setProgress);  // done KB; the total is not read
    plain(GameEvent::HotUpdateRemoteDataNetwork, &LoadView::setRemoteDataNetWork);
    plain(GameEvent::HotUpdateOver, &LoadView::handleUpdateOver);
    withDouble(GameEvent::LoadConfig, &LoadView::handleLoadConfig);
    plain(GameEvent::DownLoadApp, &LoadView::handleDownLoadApp);
    plain(GameEvent::HotUpdateRequestGameCenter, &LoadView::handleRequestGameCenter);
    regNotify(GameEvent::HotUpdateExtractLocal, [self](const engine::Args& args) {
        if (self) self->hotUpdateExtractLocal(engine::ArgAs<int32_t>(args, 0));
    });
    plain(GameEvent::BeginLoadApk, &LoadView::beginLoadApk);
    regNotify(GameEvent::ApkProgress, [self](const engine::Args& args) {
        if (self) self->showApkProgress(args);
    });
}

void LoadView::WireButtons() {
    // Weak: the screen holds its buttons, and a button on a page that never showed is never
    // destroyed with its listeners cleared, so a strong handle here would keep both forever.
    const std::weak_ptr<LoadView> weak = engine::RefTo(this).shared();
    auto wire = [&](const engine::Ref<engine::ui::Button>& button, void (LoadView::*handler)()) {
        if (!button) return;  // the scene leaves out a page it does not need
        button->onClick().AddListener([weak, handler] {
            if (auto view = weak.lock(); view && !view->IsDestroyed()) (view.get()->*handler)();
        });
    };
    wire(mCancelBtn, &LoadView::OnClickCancel);
    wire(mConsumeBtn, &LoadView::OnClickConsume);
    wire(mBackBtn, &LoadView::OnClickBack);
    wire(mDownLoadedBtn, &LoadView::OnClickBack);
    wire(outBtn, &LoadView::OnClickQuit);
    wire(mcancelPBtn, &LoadView::OnClickCancelPrivacy);
    wire(mconfirmPBtn, &LoadView::OnClickPrivacy);
    wire(mUserBtn, &LoadView::OnClickOpenUserUrl);
    wire(mPrivacyBtn, &LoadView::OnClickYisi);
}

void LoadView::regNotify(GameEvent msgId, NotifyCallback callback) {
    NotifyRegistrations::RegNotify(mEvents, msgId, std::move(callback), Receiver(this));
}

void LoadView::unRegNotifies() { NotifyRegistrations::UnRegNotifies(mEvents, Receiver(this)); }

void LoadView::BeginHotUpdate() { HotUpdateMgr::GetInstance()->BeginHotUpdate(); }

void LoadView::OpenAppQuitPage() { ShowPage(mUpdateComplatedPage); }

void LoadView::OpenPrivacyPage() { ShowPage(mPrivacyPage); }

void LoadView::OpenConnectionFailurePage() { ShowPage(mProbhibitPage); }

void LoadView::Release() {
    unRegNotifies();
    engine::Destroy(sceneObject());
}

int32_t LoadView::GetLanguageType() { return Utils::LanguageTypeConvert(engine::SystemLanguage::ChineseSimplified); }

void LoadView::ShowPage(const engine::Ref<engine::SceneObject>& page) { Utils::SetActiveSafe(page, true); }

// ---- listeners ----

void LoadView::handleHotUpdateConnectError() {
    ShowPage(mProbhibitPage);
    SendFailureReport();
}

void LoadView::SendFailureReport() {
    // The report body with "action" set to "crash"; a failure is logged ("WebRequest  error=")
    // and not retried.
    ZUrerodevu::XPlatformUtility::SendCenterEvent("abort_load", {}, "crash", "");
}

void LoadView::onLocalOver() { mFillAmount = 0.3f; }

void LoadView::setLocalProgress() {
    mlocalProgress += 1;
    if (!(totalNum > 0)) return;
    mProgressText->SetText(SetLanguage(5));
    const double fraction = mlocalProgress / totalNum;
    mFillAmount = static_cast<float>(fraction);
    SetPercentage(fraction);
}

void LoadView::setLocalTotal(double count) {
    totalNum = count;
    mProgressText->SetText(SetLanguage(5));
    mFillAmount = mCurFillAmount = 0;
    MoveMarkerX(0);
}

void LoadView::setTotal(double totalKb) {
    totalNum = totalKb;
    Utils::SetActiveSafe(mProgressText->sceneObject(), true);
    mProgressText->SetText(SetLanguage(1) + "0KB/" + getStr(totalNum));
    mFillAmount = mCurFillAmount = 0;
    mBirdImg->SetAnchoredPosition(mProgressImg->rectTransform()->anchoredPosition());
    mProgressImg->SetFillAmount(0);
}

void LoadView::setProgress(double doneKb) {
    if (!(totalNum > 0)) return;
    mProgressText->SetText(SetLanguage(1) + getStr(doneKb) + "/" + getStr(totalNum));
    const double fraction = doneKb / totalNum;
    mFillAmount = static_cast<float>(fraction);
    SetPercentage(fraction);
}

void LoadView::setRemoteDataNetWork() { ShowPage(mDataNetWorkPage); }

void LoadView::handleUpdateOver() {
    mProgressText->SetText(SetLanguage(2));
    mFillAmount = mCurFillAmount = 0;
    mProgressImg->SetFillAmount(0);
    MoveMarkerX(0);
    mProgress->SetText("0%");
}

void LoadView::handleLoadConfig(double fraction) {
    mFillAmount = static_cast<float>(fraction);
    SetPercentage(fraction);
}

void LoadView::handleDownLoadApp() { ShowPage(mErroPage); }

void LoadView::handleRequestGameCenter() { mProgressText->SetText(SetLanguage(6)); }

void LoadView::hotUpdateExtractLocal(int32_t) {}

void LoadView::beginLoadApk() {
    mApkDoadState = true;
    ShowPage(mApkLoadPage);
}

void LoadView::showApkProgress(const engine::Args& args) {
    if (args.size() < 2) return;
    nextDownload = engine::ArgAs<int64_t>(args, 0);
    nextTotal = engine::ArgAs<int64_t>(args, 1);
    hasNewData = true;
    mApkDoadState = true;
}

// ---- buttons ----

void LoadView::OnClickCancel() {
    Utils::SetActiveSafe(mDataNetWorkPage, false);
    engine::Application::Quit();
}

void LoadView::OnClickConsume() {
    Utils::SetActiveSafe(mDataNetWorkPage, false);
    HotUpdateMgr::GetInstance()->Resume();
}

void LoadView::OnClickBack() { engine::Application::Quit(); }

void LoadView::OnClickQuit() {
    if (!AppConfig::appDownloadUrl().empty()) engine::Application::OpenURL(AppConfig::appDownloadUrl());
    engine::Application::Quit();
}

void LoadView::OnClickCancelPrivacy() { engine::Application::Quit(); }

void LoadView::OnClickPrivacy() {
    engine::SettingsStore::SetInt("privacy", 1);
    engine::SettingsStore::Save();
    Utils::SetActiveSafe(mPrivacyPage, false);
    BeginHotUpdate();
}

void LoadView::OnClickOpenUserUrl() { engine::Application::OpenURL(UserUrl(AppConfig::Channel())); }

void LoadView::OnClickYisi() { engine::Application::OpenURL(PrivacyUrl(AppConfig::Channel())); }

std::string LoadView::UserUrl(const std::string& channel) {
    if (channel == "pwox") return DeploymentSettings::Require(kPortalSetting) + "/h5game/qorl";
    if (channel == "google" || channel == "iOS") return DeploymentSettings::Require(kPrivacySetting) + "/privacy.html";
    return DeploymentSettings::Require(kAgreementSetting) + "/agreement.html";
}

std::string LoadView::PrivacyUrl(const std::string& channel) {
    if (channel == "pwox") return DeploymentSettings::Require(kPortalSetting) + "/h5game/thirdparty1";
    return DeploymentSettings::Require(kPrivacySetting) + "/privacy.html";
}

// ---- texts, bar and figures ----

std::string LoadView::SetLanguage(int index) const {
    if (index < 0 || index >= static_cast<int>(strCN.size())) return "";
    return strCN[static_cast<size_t>(index)];
}

std::string LoadView::getStr(double size) {
    const double bytes = size * 1024;
    if (bytes > kGiB) return ShortNumber(std::floor(bytes * 100 / kGiB) * 0.01) + "GB";
    if (bytes > kMiB) return ShortNumber(std::floor(bytes * 100 / kMiB) * 0.01) + "MB";
    if (bytes > kKiB) return ShortNumber(std::floor(bytes * 100 / kKiB) * 0.01) + "KB";
    return ShortNumber(bytes) + "B";
}

void LoadView::SetPercentage(double fraction) {
    percentage = static_cast<int>(RoundedToEven(fraction * 100));
    mProgress->SetText(percentage > 98 ? std::string("99%") : std::to_string(percentage) + "%");
}

void LoadView::MoveMarkerX(float x) {
    engine::Vector2 position = mBirdImg->anchoredPosition();
    position.x = x;
    mBirdImg->SetAnchoredPosition(position);
}

void LoadView::FixedUpdate() {
    if (!(mCurFillAmount < mFillAmount)) return;
    // A quarter of the bar per second of fixed-step time, not capped at the target; a target
    // near the end is shown at once.
    mCurFillAmount += engine::Time::fixedDeltaTime() * 0.25f;
    if (mFillAmount >= 0.9f) mCurFillAmount = mFillAmount;
    mProgressImg->SetFillAmount(mCurFillAmount);
    MoveMarkerX(mProgressImg->rectTransform()->rect().width * mCurFillAmount);
}

std::string LoadView::SpeedText(double speed) {
    if (speed > kMiB) return engine::FormatFixed(speed / kMiB, 0) + "mb/s";
    if (speed > kKiB) return engine::FormatFixed(speed / kKiB, 0) + "kb/s";
    return engine::FormatFixed(speed, 0) + "b/s";
}

std::string LoadView::RemainTimeText(double seconds) {
    const auto m = static_cast<int64_t>(std::floor(seconds / 60));
    const auto s = static_cast<int64_t>(std::floor(std::fmod(seconds, 60)));
    return m > 0 ? std::to_string(m) + "分" + std::to_string(s) + "秒" : std::to_string(s) + "秒";
}

void LoadView::Update() {
    if (!mApkDoadState) return;
    if (hasNewData) {
        currentDownload = nextDownload;
        totalDownload = nextTotal;
        hasNewData = false;
    }
    if (totalDownload < 1) return;
    if (mProgressImgB)
        mProgressImgB->SetFillAmount(static_cast<float>(static_cast<double>(currentDownload) / static_cast<double>(totalDownload)));
    const float now = static_cast<float>(engine::Time::time());
    const float gap = now - lastCheckTime;
    if (gap > 0.5f) {
        const double speed = static_cast<double>(currentDownload - lastDownload) / std::max(static_cast<double>(gap), 0.001);
        speedStr = SpeedText(speed);
        remainTimeStr = speed > 0 ? RemainTimeText(static_cast<double>(totalDownload - currentDownload) / speed) : "--";
        lastCheckTime = now;
        lastDownload = currentDownload;
        auto show = [](const engine::Ref<engine::ui::Text>& label, const std::string& text) {
            if (label && label->sceneObject()->activeInHierarchy()) label->SetText(text);
        };
        show(mApkLoadSpeed, speedStr);
        show(mApkLoadProgress, std::to_string(RoundedToEven(static_cast<double>(currentDownload) / kMiB)) + "mb/" +
                                   std::to_string(RoundedToEven(static_cast<double>(totalDownload) / kMiB)) + "mb");
        show(mApkLoadTime, remainTimeStr);
    }
    if (currentDownload >= totalDownload) {
        mApkDoadState = false;
        engine::Debug::Log("下载完成: " + std::to_string(currentDownload) + "/" + std::to_string(totalDownload));
    }
}

}  // namespace GameMain::Scripts::Runtime::Logic
