// The step machine's queue, dispatch, pause and resume, and the local steps 1 to 5: installed
// against packaged version header, and the writable bundle root rebuilt from the package when
// the package is newer.
#include "Core/HotUpdate/HotUpdateMgr.h"

#include <filesystem>
#include <stdexcept>

#include "Core/Config/AppConfig.h"
#include "Core/Config/AssetBundleConfig.h"
#include "Core/Config/ResConfig.h"
#include "Core/Const/GameEvent.h"
#include "Core/File/PathUtil.h"
#include "Core/Notify/NotifyMgr.h"
#include "Core/Util/Log.h"
#include "engine/core/SettingsStore.h"

namespace fs = std::filesystem;

const HotUpdateMgr::ListRoad HotUpdateMgr::kMainRoad{UpdateTask::CheckRemoteBundleConfig, UpdateTask::DeleteBundle,
                                                     UpdateTask::UpdateBundle, false};
const HotUpdateMgr::ListRoad HotUpdateMgr::kStagedRoad{UpdateTask::CheckCdnBundleConfig, UpdateTask::DeleteCdnBundle,
                                                       UpdateTask::UpdateCdnBundle, true};

std::string HotUpdateMgr::ToString(UpdateTask task) {
    switch (task) {
        case UpdateTask::None: return "None";
        case UpdateTask::CheckLocalHeadRes: return "CheckLocalHeadRes";
        case UpdateTask::ClearLocalResource: return "ClearLocalResource";
        case UpdateTask::ExtractBundleMd5Res: return "ExtractBundleMd5Res";
        case UpdateTask::ExtractLocalBundle: return "ExtractLocalBundle";
        case UpdateTask::ComplateLocalResources: return "ComplateLocalResources";
        case UpdateTask::HandleServerState: return "HandleServerState";
        case UpdateTask::CheckBackLoadAssets: return "CheckBackLoadAssets";
        case UpdateTask::CheckRemoteHeadRes: return "CheckRemoteHeadRes";
        case UpdateTask::CheckRemoteBundleConfig: return "CheckRemoteBundleConfig";
        case UpdateTask::DeleteBundle: return "DeleteBundle";
        case UpdateTask::UpdateBundle: return "UpdateBundle";
        case UpdateTask::CheckCdnBundleConfig: return "CheckCdnBundleConfig";
        case UpdateTask::DeleteCdnBundle: return "DeleteCdnBundle";
        case UpdateTask::UpdateCdnBundle: return "UpdateCdnBundle";
        case UpdateTask::HotUpdateComplate: return "HotUpdateComplate";
    }
    return std::to_string(static_cast<int32_t>(task));
}

void HotUpdateMgr::Send(GameEvent id, engine::Args args) { NotifyMgr::GetInstance()->SendMsg(id, std::move(args)); }

void HotUpdateMgr::PublishHeader(const AppHeader& header) {
    AppConfig::sAppVer() = header.appVersion();
    AppConfig::sResVer() = header.resVsersion();
    AppConfig::sClientVer() = header.mClientVersion();
    AppConfig::sServerCenterUrl() = header.serverDataUrl();
    AppConfig::sGetServerListUrl() = header.getServerListUrl();
}

HotUpdateMgr::HotUpdateMgr()
    : mStreamHeader(std::make_shared<AppHeader>()),
      mLocalHeader(std::make_shared<AppHeader>()),
      mRemoteHeader(std::make_shared<AppHeader>()),
      mLocalMgr(std::make_shared<AssetMd5Mgr>()),
      mRemoteMgr(std::make_shared<AssetMd5Mgr>()),
      mLocalCdnMd5Mgr(std::make_shared<AssetMd5Mgr>()),
      mRemoteCdnMd5Mgr(std::make_shared<AssetMd5Mgr>()) {}

// --- queue, dispatch, pause ----------------------------------------------------------------

void HotUpdateMgr::BeginHotUpdate() {
    mTaskQueue.Clear();
    // A restart must not be overtaken by the run it replaces: its transfers and its update-info
    // attempt in flight are abandoned.
    StopAllCoroutines();
    ++mServerAttempt;
    InsertLocalTasks();
}

void HotUpdateMgr::InsertLocalTasks() {
    mTaskQueue.AppendTasks(
        {UpdateTask::CheckLocalHeadRes, UpdateTask::ComplateLocalResources, UpdateTask::HandleServerState});
}

void HotUpdateMgr::AddRemoteTasks() {
    mTaskQueue.AppendTasks({UpdateTask::CheckRemoteHeadRes, UpdateTask::HotUpdateComplate});
}

void HotUpdateMgr::Pause() {
    mPause = true;
    StopAllCoroutines();
}

void HotUpdateMgr::Resume() {
    mPause = false;
    mTaskQueue.doing = false;
    // The step starts again with a new transfer; one still in flight is abandoned so that it
    // cannot complete the restarted step a second time.
    StopAllCoroutines();
}

void HotUpdateMgr::Update() {
    if (mPause) return;
    const UpdateTask task = mTaskQueue.currentTask();
    const auto value = static_cast<int32_t>(task);
    if (value < 6)
        HandleLocalTasks(task);
    else if (value == 7)
        HandleCheckServerTasks();
    else
        HandleRemoteResourceTasks(task);
}

// --- local steps ---------------------------------------------------------------------------

void HotUpdateMgr::HandleLocalTasks(UpdateTask task) {
    switch (task) {
        case UpdateTask::CheckLocalHeadRes: CheckLocalHeader(); break;
        case UpdateTask::ClearLocalResource: ClearLocalResource(); break;
        case UpdateTask::ExtractBundleMd5Res: ExtractBundleMd5Res(); break;
        case UpdateTask::ExtractLocalBundle: ExtractLocalBundle(); break;
        case UpdateTask::ComplateLocalResources: ComplateLocalResources(); break;
        default: break;
    }
}

void HotUpdateMgr::CheckLocalHeader() {
    if (mTaskQueue.doing) return;
    if (engine::SettingsStore::HasKey("BackLoadCdn")) {
        mBackLoadState = engine::SettingsStore::GetInt("BackLoadCdn");
        mNeedBackLoadCdn = mBackLoadState < AssetBundleConfig::MaxBackLoadState();
    } else {
        mBackLoadState = 0;
        mNeedBackLoadCdn = true;
    }
    mTaskQueue.doing = true;
    const std::string storedPath = ResConfig::externalResDir() + AppHeader::ResHdrFileName;
    std::error_code ec;
    if (fs::exists(storedPath, ec)) {
        auto stored = std::make_shared<AppHeader>();
        try {
            stored->LoadFromFile(storedPath);
        } catch (const std::exception& e) {
            // A stored header that cannot be read counts as none: the package wins and the
            // writable root is rebuilt from it.
            Log::d("UpdateManager: the stored header does not load, path=" + storedPath + ", error=" + e.what());
            stored = std::make_shared<AppHeader>();
        }
        mLocalHeader = stored;
        AppConfig::sServerCenterUrl() = mLocalHeader->serverDataUrl();
        AppConfig::sGetServerListUrl() = mLocalHeader->getServerListUrl();
    }
    const std::string packagedPath = ResConfig::internalResDir() + AppHeader::ResHdrFileName;
    StartLocalRead(packagedPath, UpdateTask::CheckLocalHeadRes, storedPath);
    Send(GameEvent::HotUpdateExtractLocal, {int32_t{0}});
}

void HotUpdateMgr::ClearLocalResource() {
    mTaskQueue.DoneCurrentTask();
    const std::string root = ResConfig::externalResDir();
    std::error_code ec;
    if (fs::exists(root, ec))
        PathUtil::EnsureNotExistDirectory(root);
    else
        AppConfig::sIsNew() = true;
    PathUtil::EnsureExistDirectory(root);
}

void HotUpdateMgr::ExtractBundleMd5Res() {
    if (mTaskQueue.doing) return;
    mTaskQueue.doing = true;
    const std::string& name = AssetBundleConfig::AssetMd5Config();
    StartLocalRead(ResConfig::internalResDir() + name, UpdateTask::ExtractBundleMd5Res, ResConfig::externalResDir() + name);
}

void HotUpdateMgr::ExtractLocalBundle() {
    if (mTaskQueue.doing) return;
    if (mLocalBundleLst.empty()) {
        mTaskQueue.DoneCurrentTask();
        return;
    }
    mTaskQueue.doing = true;
    const std::string& name = mLocalBundleLst.front()->mAssetName;
    StartLocalRead(ResConfig::internalResDir() + name, UpdateTask::ExtractLocalBundle, ResConfig::externalResDir() + name);
}

void HotUpdateMgr::StartLocalRead(const std::string& srcPath, UpdateTask step, const std::string& destPath) {
    StartCoroutine(RequestLocalData(srcPath, step, destPath,
                                    [this](std::vector<uint8_t>& data, UpdateTask done,
                                           const std::optional<std::string>& dest) { OnLocalDataLoaded(data, done, dest); }));
}

void HotUpdateMgr::OnLocalDataLoaded(std::vector<uint8_t>& data, UpdateTask step,
                                     const std::optional<std::string>& destPath) {
    switch (step) {
        case UpdateTask::CheckLocalHeadRes: {
            // The packaged header must load; a step that went on without it would compare
            // against versions of 0 and keep whatever is installed.
            if (data.empty()) throw std::runtime_error("the packaged header is empty");
            auto packaged = std::make_shared<AppHeader>();
            packaged->LoadFromBytes(data);
            if (!packaged->mInited) throw std::runtime_error("the packaged header does not load");
            mTaskQueue.DoneCurrentTask();
            mStreamHeader = packaged;
            if (mLocalHeader->mAppVersion() < mStreamHeader->mAppVersion() ||
                mLocalHeader->mResVersion() < mStreamHeader->mResVersion()) {
                mLocalHeader = mStreamHeader;
                PublishHeader(*mLocalHeader);
                mModify = true;
                mTaskQueue.InsertTasksAtFront({UpdateTask::ClearLocalResource, UpdateTask::ExtractBundleMd5Res});
                Log::d("New StreamHeader Version 全量更新本地资源");
            } else {
                mModify = false;
                PublishHeader(*mLocalHeader);
            }
            break;
        }
        case UpdateTask::ExtractBundleMd5Res: {
            Log::d("UpdateTask.ExtractBundleMd5Res");
            // An empty packaged list is a list without entries.
            if (!data.empty()) mLocalMgr->LoadFromBytes(data);
            mLocalBundleLst.clear();
            for (const auto& [name, cfg] : mLocalMgr->mAssetDict) mLocalBundleLst.push_back(cfg);
            if (!mLocalBundleLst.empty())
                Send(GameEvent::HotUpdateLocalTotal, {static_cast<double>(mLocalBundleLst.size())});
            HandleFilesTask(data, destPath, step, [this](UpdateTask done) { OnLocalFileWritten(done); });
            break;
        }
        case UpdateTask::ExtractLocalBundle:
            HandleFilesTask(data, destPath, step, [this](UpdateTask done) { OnLocalFileWritten(done); });
            break;
        default: break;
    }
}

void HotUpdateMgr::OnLocalFileWritten(UpdateTask step) {
    if (step == UpdateTask::ExtractBundleMd5Res) {
        mTaskQueue.DoneCurrentTask();
        mTaskQueue.InsertTasksAtFront({UpdateTask::ExtractLocalBundle});
        return;
    }
    mTaskQueue.doing = false;
    if (mLocalBundleLst.empty()) return;
    mLocalBundleLst.pop_front();
    Send(GameEvent::HotUpdateLocalProgress);
    if (mLocalBundleLst.empty()) mTaskQueue.DoneCurrentTask();
}

void HotUpdateMgr::ComplateLocalResources() {
    if (mTaskQueue.doing) return;
    Log::d("完成本地检查");
    mTaskQueue.DoneCurrentTask();
    mRequestServerDataTimes = 0;
    if (mModify) {
        // List first, header last: a header that says "installed" always has its list.
        mLocalMgr->SaveFile(ResConfig::externalResDir() + AssetBundleConfig::AssetMd5Config());
        mLocalHeader->WriteToFile(ResConfig::externalResDir() + AppHeader::ResHdrFileName);
        Log::d("本地有改动");
    }
    mModify = false;
    if (mLocalHeader->mInited) PublishHeader(*mLocalHeader);
    Log::d("完成本地检查");
    Send(GameEvent::HotUpdateLocalOver);
}
