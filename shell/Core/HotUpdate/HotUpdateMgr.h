// The update step machine: brings the writable bundle root up to date before the game logic is
// loaded. A component singleton on the persistent "Global" host; the loading screen starts it
// with BeginHotUpdate and resumes it after a failure with Resume.
//
// It works through a queue of steps (UpdateTask values in a TaskQueue), handling the step at
// the head once per frame unless paused. A step that waits for a transfer sets the queue's doing
// flag and starts the transfer as a routine of this component; the transfer's completion marks
// the step done (taking it off the queue) or clears the flag alone, so that the same step runs
// again on the next frame. Steps put further steps in front of the queue as they learn what is
// needed:
//
//   BeginHotUpdate          1 CheckLocalHeadRes, 5 ComplateLocalResources, 7 HandleServerState
//   package newer (1)       2 ClearLocalResource, 3 ExtractBundleMd5Res, 4 ExtractLocalBundle
//   update-info reply (7)   9 CheckRemoteHeadRes, 17 HotUpdateComplate (17 alone for "hotUpdate" 0)
//   published header (9)    [11 CheckRemoteBundleConfig], 14 CheckCdnBundleConfig,
//                           [8 CheckBackLoadAssets]; only 14 when the published resources are older
//   list checks (11, 14)    [12/15 delete stale files, one per frame], [13/16 download, one at a time]
//
// Progress and failures leave the machine only as event-bus messages (12 to 22, 28) and as values
// written into AppConfig; LaunchApp::sCodeUpdated is raised when a code package is downloaded.
// After every deletion round and every download the stored lists name exactly the files on disk,
// and every file is replaced whole (temporary beside it, flushed, renamed), so a process killed
// at any instant leaves no listed name holding another file's bytes.
//
// Failures: the update-info request gets five attempts, one per frame, then
// HotUpdateConnectError and a wait for Resume. The published header has an 80-second watchdog
// (game time) that restarts the fetch up to four times. A CDN connection error pauses the
// machine; a protocol or data error (an MD5 mismatch, a published header or list that does not
// load, a file that cannot be written) logs its line, sends HotUpdateConnectError and leaves the
// step waiting for Resume (or, for the header, the watchdog). A packaged file that cannot be read
// or does not load is reported the same way.
//
// A full collection (engine::GC::Collect, the allocator's trim) is requested before each
// update-info attempt and each published-header, list and file fetch, so that memory holds one
// downloaded file at a time and the memory monitor counts the requests.
//
// Main thread only: the per-frame step, the transfer routines and their completions, and the
// update-info completion from ObjectMgr's request pump.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/Const/GameEvent.h"
#include "Core/HotUpdate/AppHeader.h"
#include "Core/HotUpdate/AssetMd5Mgr.h"
#include "Core/Singleton/SingletonScriptBehaviour.h"
#include "Core/Util/TaskQueue.h"
#include "engine/core/Args.h"
#include "engine/core/Coroutine.h"

namespace ZUrerodevu {
class WWWResponse;
}

class HotUpdateMgr : public SingletonScriptBehaviour<HotUpdateMgr> {
public:
    enum class UpdateTask : int32_t {
        None = 0,
        CheckLocalHeadRes = 1,
        ClearLocalResource = 2,
        ExtractBundleMd5Res = 3,
        ExtractLocalBundle = 4,
        ComplateLocalResources = 5,
        HandleServerState = 7,
        CheckBackLoadAssets = 8,
        CheckRemoteHeadRes = 9,
        CheckRemoteBundleConfig = 11,
        DeleteBundle = 12,
        UpdateBundle = 13,
        CheckCdnBundleConfig = 14,
        DeleteCdnBundle = 15,
        UpdateCdnBundle = 16,
        HotUpdateComplate = 17,
    };
    // The member's name ("UpdateBundle"), or the number for a value without one.
    static std::string ToString(UpdateTask task);

    // A transfer's completion: the received bytes, the step and the destination. An exception it
    // raises is a data processing error of the transfer (logged with the transfer's source and
    // destination, then HotUpdateConnectError), so a completion checks what it received before
    // it marks its step done.
    using TransferCallback =
        std::function<void(std::vector<uint8_t>& data, UpdateTask step, const std::optional<std::string>& destPath)>;

    static constexpr float kOutTime = 80;         // seconds of the published-header watchdog
    static constexpr int kCdnTimeoutSeconds = 100;

    HotUpdateMgr();

    // Restarts the machine from step 1 whatever it was doing: empties the queue, abandons the
    // transfers and the update-info attempt in flight, and queues 1, 5, 7.
    void BeginHotUpdate();
    // Freezes the machine (nothing runs, the watchdog stands still) and stops every transfer
    // routine: their exchanges are aborted and never call back.
    void Pause();
    // Clears the pause and the doing flag: the step at the head of the queue starts again from
    // its beginning on the next frame. The queue and the counters are kept.
    void Resume();
    // Appends CheckRemoteHeadRes and HotUpdateComplate.
    void AddRemoteTasks();

    // The step at the head of the queue (None when it is empty).
    UpdateTask currentTask() const { return mTaskQueue.currentTask(); }

    // The routine that reads a packaged file (a rooted path) and calls `callback` with its bytes;
    // start it on this component. A file that cannot be read logs the line
    // "UpdateManager:RequestLocalData <outcome>, curTask=.., error=.., srcPath=.., destPath=.."
    // and sends HotUpdateConnectError; the step waits for Resume.
    engine::Routine RequestLocalData(std::string srcPath, UpdateTask step, std::optional<std::string> destPath,
                                     TransferCallback callback);
    // The routine that fetches `srcPath` from the CDN (100-second time-out, VerifyCertificate)
    // and calls `callback` with the body; for the download steps 13 and 16 only when its MD5
    // equals that of the entry being downloaded. `fileName` is carried and not used.
    engine::Routine RequestRemoteWithPath(std::string srcPath, UpdateTask step, std::optional<std::string> destPath,
                                          std::string fileName, TransferCallback callback);
    // For the steps that store what they received (3, 4, 13, 16): replaces `destPath` whole with
    // the bytes, creating its folder; then calls `onCompleteCallBack` with the step. File errors:
    // engine::IOException, before the completion is called.
    static void HandleFilesTask(const std::vector<uint8_t>& data, const std::optional<std::string>& destPath,
                                UpdateTask curTask, const std::function<void(UpdateTask)>& onCompleteCallBack);
    // Replaces `destPath` whole with the text in UTF-8 with a byte-order mark, creating its folder;
    // nothing for an absent or empty text.
    static void SaveFile(const std::optional<std::string>& data, const std::string& destPath);

    // A base (the CDN URL, or a folder for a destination) with one separator ensured ("./" for an
    // empty base), then `name` as it is.
    static std::string JoinUrl(const std::string& baseUrl, const std::string& name);

protected:
    void Update() override;

private:
    // One of the two list roads: the main list (steps 11, 12, 13) or the staged list (14, 15, 16).
    struct ListRoad {
        UpdateTask check, remove, download;
        bool staged;
    };
    static const ListRoad kMainRoad, kStagedRoad;
    const ListRoad& RoadOf(UpdateTask task) const;
    const std::string& ListFileOf(const ListRoad& road) const;
    std::shared_ptr<AssetMd5Mgr>& LocalListOf(const ListRoad& road);
    std::shared_ptr<AssetMd5Mgr>& RemoteListOf(const ListRoad& road);

    // Queues a bus message (NotifyMgr::SendMsg).
    static void Send(GameEvent id, engine::Args args = {});
    // The versions and the two server URLs of the header that is installed (or about to be).
    static void PublishHeader(const AppHeader& header);

    void InsertLocalTasks();
    void HandleLocalTasks(UpdateTask task);
    void CheckLocalHeader();
    void ClearLocalResource();
    void ExtractBundleMd5Res();
    void ExtractLocalBundle();
    void ComplateLocalResources();
    void StartLocalRead(const std::string& srcPath, UpdateTask step, const std::string& destPath);
    void OnLocalDataLoaded(std::vector<uint8_t>& data, UpdateTask step, const std::optional<std::string>& destPath);
    void OnLocalFileWritten(UpdateTask step);

    void HandleCheckServerTasks();
    void AsyncRequestGameCenter();
    void requestHttpCenter();
    void OnServerResponse(const ZUrerodevu::WWWResponse* response);
    // False when the reply is no JSON object or a key cannot be applied: a failed attempt.
    bool HandleServerDataResult(UpdateTask task, const std::string& content);

    void HandleRemoteResourceTasks(UpdateTask task);
    void CheckRemoteHeadRes();
    // Fetches `name` from the CDN for `step` after a full collection; the body goes to
    // OnComlateLoadRemoteData.
    void StartRemoteFetch(const std::string& name, UpdateTask step, std::optional<std::string> destPath);
    void OnComlateLoadRemoteData(std::vector<uint8_t>& data, UpdateTask step, const std::optional<std::string>& destPath);
    void CheckRemoteHeader(const std::vector<uint8_t>& data);
    void CheckHeaderContent();
    void CheckListConfig(const ListRoad& road);
    void CheckAssetBundleConfigs(const ListRoad& road, const std::vector<uint8_t>& data, const std::string& destPath);
    void DeleteSurPlusAssetBundles(const ListRoad& road);
    void UpdateAssetBundles(const ListRoad& road);
    void OnBundleDownloaded(UpdateTask step);
    void BeginBackLoadAsset();
    void HotUpdateComplate();

    // A transfer's failure: the line "UpdateManager:RequestLocalData <outcome>, ..." and
    // HotUpdateConnectError.
    void ReportTransferError(const char* outcome, UpdateTask step, const std::string& error,
                             const std::string& srcPath, const std::optional<std::string>& destPath);
    void RunCompletion(const TransferCallback& callback, std::vector<uint8_t>& data, UpdateTask step,
                       const std::string& srcPath, const std::optional<std::string>& destPath);

    TaskQueue<UpdateTask> mTaskQueue;
    // Held by pointer because one header can become another: the packaged header object itself
    // becomes the installed one when the package wins.
    std::shared_ptr<AppHeader> mStreamHeader, mLocalHeader, mRemoteHeader;
    bool mModify = false;
    // Likewise the installed main list becomes the published one when the published resources are
    // older than the installed ones.
    std::shared_ptr<AssetMd5Mgr> mLocalMgr, mRemoteMgr;
    std::deque<AssetMd5CfgPtr> mLocalBundleLst;
    std::deque<AssetMd5CfgPtr> mDeleteBundleLst, mUpdateBundleLst;
    std::shared_ptr<AssetMd5Mgr> mLocalCdnMd5Mgr, mRemoteCdnMd5Mgr;
    AssetMd5CfgPtr mCurMd5Cfg;
    AssetMd5Mgr mSaveMd5Mgr;
    double totalSize = 0, curSizeProgress = 0;
    bool mPause = false;
    bool mNeedBackLoadCdn = false;
    int32_t mBackLoadState = 0;
    float mTime = 0;
    int32_t mTimes = 0;
    float mOutTime = kOutTime;
    int32_t mRequestServerDataTimes = 0;
    // The watchdog has given up on the current header attempt (its line and message go out once).
    bool mHeaderGaveUp = false;
    // Numbers the update-info attempts: only the latest one's completion is taken, so an attempt
    // overtaken by Resume or BeginHotUpdate cannot act on the queue.
    uint64_t mServerAttempt = 0;
};
