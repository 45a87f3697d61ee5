// The step machine's server and remote steps: the update-info request (7), the app-version gate
// and the published header under its watchdog (9), the two list checks with their deletions and
// downloads (11 to 16), the hand-over to the background loader (8) and the end (17).
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "Core/Config/AppConfig.h"
#include "Core/Config/AssetBundleConfig.h"
#include "Core/Config/ResConfig.h"
#include "Core/Const/GameEvent.h"
#include "Core/HotUpdate/BackLoad/BackLoadMgr.h"
#include "Core/HotUpdate/HotUpdateMgr.h"
#include "Core/HotUpdate/UpdateInfoReply.h"
#include "Core/Util/AESUtils.h"
#include "Core/Util/Log.h"
#include "Logic/LaunchApp.h"
#include "Plugins/ZUrerodevu/XPlatformUtility.h"
#include "Plugins/ZUrerodevu/XWebRequest.h"
#include "engine/core/Application.h"
#include "engine/runtime/GC.h"
#include "engine/core/Time.h"

namespace fs = std::filesystem;
using UpdateTask = HotUpdateMgr::UpdateTask;

// --- step 7: the update-info request ---------------------------------------------------------

void HotUpdateMgr::HandleCheckServerTasks() {
    if (mTaskQueue.doing) return;
    AsyncRequestGameCenter();
}

void HotUpdateMgr::AsyncRequestGameCenter() {
    mTaskQueue.doing = true;
    engine::GC::Collect();
    Send(GameEvent::HotUpdateRequestGameCenter);
    requestHttpCenter();
}

void HotUpdateMgr::requestHttpCenter() {
    ++mRequestServerDataTimes;
    const uint64_t attempt = ++mServerAttempt;
    try {
        nlohmann::ordered_json body;
        body["ver"] = AppConfig::sClientVer();
        body["channel"] = AppConfig::Channel();
        body["platform"] = AppConfig::CDNPlatform;
        body["pkg"] = ZUrerodevu::XPlatformUtility::GetBundleIdentifier();
        auto self = engine::RefTo(this);
        auto request = ZUrerodevu::XWebRequest::CreateSystemRequest(
            AppConfig::sServerCenterUrl().value(), "application/json",
            [self, attempt](std::shared_ptr<ZUrerodevu::WWWResponse> response) {
                if (self && self->mServerAttempt == attempt) self->OnServerResponse(response.get());
            });
        request->Post(body.dump());
    } catch (const std::exception& e) {
        Log::d(std::string("UpdateManager: the update-info request cannot start, error=") + e.what());
        OnServerResponse(nullptr);
    }
}

void HotUpdateMgr::OnServerResponse(const ZUrerodevu::WWWResponse* response) {
    if (response && !response->IsError() && response->mResponseContent) {
        if (mTaskQueue.currentTask() != UpdateTask::HandleServerState) return;
        if (HandleServerDataResult(UpdateTask::HandleServerState, *response->mResponseContent)) return;
    }
    if (mRequestServerDataTimes > 4)
        Send(GameEvent::HotUpdateConnectError);  // the doing flag stays set: no attempt until Resume
    else
        mTaskQueue.doing = false;  // the next frame makes the next attempt
}

bool HotUpdateMgr::HandleServerDataResult(UpdateTask task, const std::string& content) {
    if (task != UpdateTask::HandleServerState) return true;
    UpdateInfoReply reply;
    try {
        reply = UpdateInfoReply::Parse(content);
        // The one key whose use can fail on its own; a failed unwrap keeps the earlier key.
        if (reply.ttKey) Util::AESUtils::SetKey(*reply.ttKey);
    } catch (const std::exception& e) {
        Log::d(std::string("UpdateManager: the update-info reply cannot be used, error=") + e.what());
        return false;
    }
    mTaskQueue.DoneCurrentTask();
    if (reply.cdn) AppConfig::sCdnUrl() = *reply.cdn;
    if (reply.store) AppConfig::appDownloadUrl() = *reply.store;
    if (reply.appVer) AppConfig::sRemoteAppVer() = *reply.appVer;
    if (reply.hotUpdate) AppConfig::sCdnState() = *reply.hotUpdate;
    if (reply.getGuestCode) AppConfig::sServerGetGuestCodeUrl() = *reply.getGuestCode;
    if (reply.signup) AppConfig::sServerSignUpUrl() = *reply.signup;
    if (reply.ip) AppConfig::sServerIp() = *reply.ip;
    if (reply.port) AppConfig::sServerPort() = *reply.port;
    if (reply.serverState) AppConfig::sServerState() = *reply.serverState;
    if (reply.verify) AppConfig::sVerify() = *reply.verify;
    if (reply.verifyKey) AppConfig::sVerifyKey() = *reply.verifyKey;
    if (AppConfig::sCdnState() != 0) {
        AddRemoteTasks();
    } else {
        mRemoteHeader->CopyHeader(*mLocalHeader);
        mTaskQueue.AppendTasks({UpdateTask::HotUpdateComplate});
    }
    return true;
}

// --- steps 8 to 17 -------------------------------------------------------------------------

void HotUpdateMgr::HandleRemoteResourceTasks(UpdateTask task) {
    switch (task) {
        case UpdateTask::CheckBackLoadAssets: BeginBackLoadAsset(); break;
        case UpdateTask::CheckRemoteHeadRes: CheckRemoteHeadRes(); break;
        case UpdateTask::CheckRemoteBundleConfig: CheckListConfig(kMainRoad); break;
        case UpdateTask::CheckCdnBundleConfig: CheckListConfig(kStagedRoad); break;
        case UpdateTask::DeleteBundle: DeleteSurPlusAssetBundles(kMainRoad); break;
        case UpdateTask::DeleteCdnBundle: DeleteSurPlusAssetBundles(kStagedRoad); break;
        case UpdateTask::UpdateBundle: UpdateAssetBundles(kMainRoad); break;
        case UpdateTask::UpdateCdnBundle: UpdateAssetBundles(kStagedRoad); break;
        case UpdateTask::HotUpdateComplate: HotUpdateComplate(); break;
        default: break;
    }
}

const HotUpdateMgr::ListRoad& HotUpdateMgr::RoadOf(UpdateTask task) const {
    return task == kStagedRoad.check || task == kStagedRoad.remove || task == kStagedRoad.download ? kStagedRoad
                                                                                                   : kMainRoad;
}

const std::string& HotUpdateMgr::ListFileOf(const ListRoad& road) const {
    return road.staged ? AssetBundleConfig::AssetCdnMd5Config() : AssetBundleConfig::AssetMd5Config();
}

std::shared_ptr<AssetMd5Mgr>& HotUpdateMgr::LocalListOf(const ListRoad& road) {
    return road.staged ? mLocalCdnMd5Mgr : mLocalMgr;
}

std::shared_ptr<AssetMd5Mgr>& HotUpdateMgr::RemoteListOf(const ListRoad& road) {
    return road.staged ? mRemoteCdnMd5Mgr : mRemoteMgr;
}

void HotUpdateMgr::StartRemoteFetch(const std::string& name, UpdateTask step, std::optional<std::string> destPath) {
    engine::GC::Collect();
    StartCoroutine(RequestRemoteWithPath(
        JoinUrl(AppConfig::sCdnUrl().value_or(""), name), step, std::move(destPath), name,
        [this](std::vector<uint8_t>& data, UpdateTask done, const std::optional<std::string>& dest) {
            OnComlateLoadRemoteData(data, done, dest);
        }));
}

void HotUpdateMgr::OnComlateLoadRemoteData(std::vector<uint8_t>& data, UpdateTask step,
                                           const std::optional<std::string>& destPath) {
    switch (step) {
        case UpdateTask::CheckRemoteHeadRes: CheckRemoteHeader(data); break;
        case UpdateTask::CheckRemoteBundleConfig:
        case UpdateTask::CheckCdnBundleConfig: CheckAssetBundleConfigs(RoadOf(step), data, destPath.value_or("")); break;
        case UpdateTask::UpdateBundle:
        case UpdateTask::UpdateCdnBundle:
            HandleFilesTask(data, destPath, step, [this](UpdateTask done) { OnBundleDownloaded(done); });
            break;
        default: break;
    }
}

// Step 9: the app-version gate, then the published header under the watchdog.
void HotUpdateMgr::CheckRemoteHeadRes() {
    if (mTaskQueue.doing) {
        mTime += engine::Time::deltaTime();
        if (mTime < mOutTime) return;
        if (mTimes <= 3) {
            ++mTimes;
            mTaskQueue.doing = false;
            StopAllCoroutines();
            mTime = 0;
        } else if (!mHeaderGaveUp) {
            mHeaderGaveUp = true;
            Log::d("重连几次都失败了。。。。。CheckRemoteHeadRes");
            Send(GameEvent::HotUpdateConnectError);
        }
        return;
    }
    if (AppConfig::sRemoteAppVer() > AppConfig::localAppVer()) {
        mTaskQueue.Clear();
        Send(GameEvent::DownLoadApp);
        mLocalHeader->Reset();
        mRemoteHeader->Reset();
        return;
    }
    mTime = 0;
    mHeaderGaveUp = false;
    mTaskQueue.doing = true;
    mModify = false;
    StartRemoteFetch(AppHeader::ResHdrFileName, UpdateTask::CheckRemoteHeadRes, std::nullopt);
}

void HotUpdateMgr::CheckRemoteHeader(const std::vector<uint8_t>& data) {
    // A published header that does not load is a data error of this step: it waits, and the
    // watchdog starts it again. Taken as "older", it would skip the main list unseen.
    if (data.empty()) throw std::runtime_error("the published header is empty");
    auto published = std::make_shared<AppHeader>();
    published->LoadFromBytes(data);
    if (!published->mInited) throw std::runtime_error("the published header does not load");
    mTime = 0;
    mTimes = 0;
    mTaskQueue.DoneCurrentTask();
    mRemoteHeader = published;
    mRemoteHeader->mClientVersion() = mLocalHeader->mClientVersion();
    mRemoteHeader->clientVersion() = mLocalHeader->clientVersion();
    if (mRemoteHeader->mResVersion() < mLocalHeader->mResVersion()) {
        mRemoteHeader->CopyHeader(*mLocalHeader);
        mRemoteMgr = mLocalMgr;
        mTaskQueue.InsertTasksAtFront({UpdateTask::CheckCdnBundleConfig});
        return;
    }
    AppConfig::sAppVer() = engine::Application::version();
    AppConfig::sResVer() = mRemoteHeader->resVsersion();
    CheckHeaderContent();
}

void HotUpdateMgr::CheckHeaderContent() {
    if (mNeedBackLoadCdn) mTaskQueue.InsertTasksAtFront({UpdateTask::CheckBackLoadAssets});
    mTaskQueue.InsertTasksAtFront({UpdateTask::CheckCdnBundleConfig});
    if (mLocalHeader->assetBundleVersion() != mRemoteHeader->assetBundleVersion())
        mTaskQueue.InsertTasksAtFront({UpdateTask::CheckRemoteBundleConfig});
}

// Steps 11 and 14: fetch the published list; its completion plans the deletions and downloads.
void HotUpdateMgr::CheckListConfig(const ListRoad& road) {
    if (mTaskQueue.doing) return;
    mTaskQueue.doing = true;
    const std::string& name = ListFileOf(road);
    StartRemoteFetch(name, road.check, ResConfig::externalResDir() + name);
}

void HotUpdateMgr::CheckAssetBundleConfigs(const ListRoad& road, const std::vector<uint8_t>& data,
                                           const std::string& destPath) {
    // Everything that can fail comes before the step is marked done: a published list that
    // names nothing would have every installed file deleted. The one exception is an empty
    // staged list, which is how the build tools publish a set without later stages.
    auto published = std::make_shared<AssetMd5Mgr>();
    if (!data.empty()) published->LoadFromBytes(data);
    const bool stagedWithoutStages = road.staged && data.empty();
    if (published->mAssetDict.Count() == 0 && !stagedWithoutStages)
        throw std::runtime_error("the published " + ListFileOf(road) + " names no file");
    std::shared_ptr<AssetMd5Mgr>& local = LocalListOf(road);
    std::error_code ec;
    if (fs::exists(destPath, ec)) {
        local->Clear();
        local->LoadFromFile(destPath);
    } else if (road.staged) {
        Log::d("不存在本地Md5文件");
    }

    mTaskQueue.DoneCurrentTask();
    std::shared_ptr<AssetMd5Mgr>& remote = RemoteListOf(road);
    remote = published;
    const int32_t upToStage = road.staged ? mBackLoadState : 0;
    if (!road.staged) Log::d("检查需要删除的资源");
    auto deletions = local->GetDifferentList(*remote, upToStage, false);
    mDeleteBundleLst.assign(deletions.begin(), deletions.end());
    if (!road.staged) Log::d("检查需要下载的资源");
    auto downloads = remote->GetDifferentList(*local, upToStage, false);
    mUpdateBundleLst.assign(downloads.begin(), downloads.end());
    mSaveMd5Mgr = local->GetSameLstMgr(*remote);

    if (!mUpdateBundleLst.empty()) {
        totalSize = 0;
        curSizeProgress = 0;
        for (const auto& cfg : mUpdateBundleLst) {
            totalSize += static_cast<double>(cfg->length);
            if (cfg->mAssetName.find("hotfix.ab") != std::string::npos ||
                cfg->mAssetName.find("base.ab") != std::string::npos) {
                LaunchApp::sCodeUpdated = true;
                Log::d("设置c更新了");
            }
        }
        mTaskQueue.InsertTasksAtFront({road.download});
        Send(GameEvent::HotUpdateRemoteTotal, {totalSize});
    }
    if (!mDeleteBundleLst.empty()) mTaskQueue.InsertTasksAtFront({road.remove});
}

// Steps 12 and 15: one stale file per frame, then the kept entries are the stored list.
void HotUpdateMgr::DeleteSurPlusAssetBundles(const ListRoad& road) {
    const std::string root = ResConfig::externalResDir();
    if (!mDeleteBundleLst.empty()) {
        const std::string path = root + mDeleteBundleLst.front()->mAssetName;
        std::error_code ec;
        if (fs::exists(path, ec) && !fs::remove(path, ec) && ec)
            Log::d("UpdateManager: cannot delete " + path + ", error=" + ec.message());
        mDeleteBundleLst.pop_front();
        if (!mDeleteBundleLst.empty()) return;
    }
    mTaskQueue.DoneCurrentTask();
    mSaveMd5Mgr.SaveFile(root + ListFileOf(road));
}

// Steps 13 and 16: the files one at a time, each stored only when its MD5 matches.
void HotUpdateMgr::UpdateAssetBundles(const ListRoad& road) {
    if (mTaskQueue.doing) return;
    mTaskQueue.doing = true;
    if (mUpdateBundleLst.empty()) {
        mTaskQueue.DoneCurrentTask();
        return;
    }
    mCurMd5Cfg = mUpdateBundleLst.front();
    StartRemoteFetch(mCurMd5Cfg->mAssetName, road.download, JoinUrl(ResConfig::externalResDir(), mCurMd5Cfg->mAssetName));
}

void HotUpdateMgr::OnBundleDownloaded(UpdateTask step) {
    // Listed before the step moves on, so that a list that cannot be written leaves the step
    // waiting for Resume rather than skipping the entry.
    mSaveMd5Mgr.SaveItem(mCurMd5Cfg, ResConfig::externalResDir() + ListFileOf(RoadOf(step)));
    mTaskQueue.doing = false;
    if (mUpdateBundleLst.empty()) return;
    curSizeProgress += static_cast<double>(mUpdateBundleLst.front()->length);
    mUpdateBundleLst.pop_front();
    Send(GameEvent::HotUpdateRemote, {curSizeProgress, totalSize});
    if (mUpdateBundleLst.empty()) mTaskQueue.DoneCurrentTask();
}

// Step 8: the next stage goes to the background loader, which is not waited for.
void HotUpdateMgr::BeginBackLoadAsset() {
    mTaskQueue.DoneCurrentTask();
    BackLoadModule::BackLoadMgr::GetInstance()->BeginLoad(AppConfig::sCdnUrl().value_or(""), *mRemoteCdnMd5Mgr,
                                                          mBackLoadState + 1);
}

// Step 17: the published main list as fetched, then the header (list first, header last).
void HotUpdateMgr::HotUpdateComplate() {
    const std::string root = ResConfig::externalResDir();
    SaveFile(mRemoteMgr->mData, root + AssetBundleConfig::AssetMd5Config());
    mRemoteHeader->WriteToFile(root + AppHeader::ResHdrFileName);
    Log::d("完成资源加载 ");
    Send(GameEvent::HotUpdateOver);
    mTaskQueue.DoneCurrentTask();
}
