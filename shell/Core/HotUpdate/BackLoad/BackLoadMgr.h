// The background stage loader: downloads the bundle files of the later stages of the staged
// MD5 list ("CdnMd5Config.txt") while the game runs, one file at a time, and records the
// finished stage in the stored setting "BackLoadCdn" and AppConfig::sResGameStage. A component
// singleton on the "Global" host; it destroys itself when its stage is complete.
//
// Entries: the start-up update's step hands over the published staged list and the next stage
// (BeginLoad(baseurl, md5mgr, state)); the game logic may ask for a stage itself
// (BeginLoad(state)), which fetches the list, and a higher stage cancels a running load.
// Events: BackDownLoadProgress (27) after each file but the last, BackDownLoadOver (26) at the
// end.
//
// Threads: BeginLoad, the per-frame step and the destruction run on the main thread; the
// downloads' completions run on DownloadHandler's worker thread and hand back through mLoadingState alone (1 while a
// request or the list's processing is in flight, 0 when idle; the per-frame step acts only on
// 0). A cancellation or destruction detaches the running completion under a short lock, so a
// completion that is already running writes nothing once the call that cancelled it returns.
//
// Files: each download is checked against its entry's MD5 and replaces its file atomically;
// an entry the stored list already names has its stale line taken out (the list rewritten
// atomically) before the new file lands, and every new line is appended after it, so the list
// never names a file whose bytes differ from its line.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <queue>
#include <string>

#include "Core/HotUpdate/AssetMd5Cfg.h"
#include "Core/HotUpdate/AssetMd5Mgr.h"
#include "Core/HotUpdate/BackLoad/DownloadHandler.h"
#include "Core/HotUpdate/BackLoad/EFileType.h"
#include "Core/Singleton/SingletonScriptBehaviour.h"

namespace BackLoadModule {

class BackLoadMgr : public SingletonScriptBehaviour<BackLoadMgr> {
public:
    BackLoadMgr();
    ~BackLoadMgr() override;

    std::queue<AssetMd5CfgPtr> mAssetQueue;  // entries still to download, in list order
    int mGameState = 0;                      // the target stage

    // Queues the entries of exactly stage `state` that the stored list lacks or holds with
    // another MD5.
    void BeginLoad(const std::string& baseurl, const AssetMd5Mgr& md5mgr, int state);
    // Fetches the published staged list from AppConfig::sCdnUrl and queues every entry of stage
    // `state` or below that the stored list lacks or holds with another MD5. False when the
    // stored stage already reaches `state`; while a load of `state` or more runs, whether its
    // queue is ready.
    bool BeginLoad(int state);

    bool IsInLoading() const;
    void IsInLoading(bool value);

    // Logs the quit, stops the load at once and destroys the singleton.
    void OnApplicationQuit() override;

protected:
    void onDestroy() override;
    void Update() override;

private:
    struct HandOver;

    // Reads the stored staged list afresh into mLocalMgr.
    void LoadStoredList();
    void NextItem();
    void StartListFetch();
    void StartEntryDownload(const AssetMd5CfgPtr& entry);
    // Drops the request in flight and detaches its completion (main thread).
    void CancelRunning();
    bool RetryOrForget(bool succeeded);

    static void OnListDone(const std::shared_ptr<HandOver>& hand, uint64_t epoch, const DownloadHandler::Result& r,
                           const std::shared_ptr<engine::MemoryStream>& stream);
    static void OnEntryDone(const std::shared_ptr<HandOver>& hand, uint64_t epoch, const AssetMd5CfgPtr& entry,
                            const std::string& listPath, const DownloadHandler::Result& r, const std::string& destPath,
                            const std::shared_ptr<engine::MemoryStream>& stream);

    std::optional<std::string> mBaseUrl;
    AssetMd5Mgr mLocalMgr;
    std::string mLocalListPath;
    AssetMd5CfgPtr mCurAssetCfg;
    uint64_t mTotalLoadLen = 1;
    uint64_t mCurLoadLen = 0;
    std::unique_ptr<DownloadHandler> mDownLoadHander;
    double mPreLoadTime = 0;  // engine clock, seconds
    std::atomic<bool> mInLoad{false};  // set by the list fetch's completion, read by the frame
    std::atomic<int> mLoadingState{0};
    std::shared_ptr<HandOver> mHandOver;
};

}  // namespace BackLoadModule
