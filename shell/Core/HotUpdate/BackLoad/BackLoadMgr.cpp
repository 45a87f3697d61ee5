#include "Core/HotUpdate/BackLoad/BackLoadMgr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>

#include "Core/Config/AppConfig.h"
#include "Core/Config/AssetBundleConfig.h"
#include "Core/Config/ResConfig.h"
#include "Core/File/PathUtil.h"
#include "Core/HotUpdate/HotUpdateMgr.h"
#include "Core/HotUpdate/HotUpdateParse.h"
#include "Core/Notify/NotifyMgr.h"
#include "Core/Util/Log.h"
#include "Core/Util/RSAUtils.h"
#include "Core/Util/StringUtils.h"
#include "engine/core/Exceptions.h"
#include "engine/core/SettingsStore.h"
#include "engine/core/Time.h"
#include "engine/io/AtomicFile.h"
#include "engine/runtime/GC.h"

namespace BackLoadModule {

// What the completions share with the component. `owner` is cleared when the component goes;
// `token` names the request whose completion may still act, and changes with every new request
// and every cancellation, so a completion of an older one touches nothing.
struct BackLoadMgr::HandOver {
    std::mutex mutex;
    BackLoadMgr* owner = nullptr;
    uint64_t token = 0;

    bool IsCurrent(uint64_t t) const { return owner && token == t; }
};

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";


// The name a list line gives, as the list parser reads it (first part between double TABs).
std::string_view LineName(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with(kBom)) line.remove_prefix(kBom.size());
    auto parts = HotUpdateParse::SplitDropEmpty(line, AssetMd5Mgr::Delimiter, 1);
    return parts.empty() ? std::string_view() : parts[0];
}

// Rewrites the stored list, atomically, without the lines that name `name`; every other byte
// stays as it was. Nothing happens when the file is missing or names it nowhere.
void DropListLines(const std::string& listPath, const std::string& name) {
    std::ifstream in(listPath, std::ios::binary);
    if (!in) return;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw engine::IOException("cannot read '" + listPath + "'");
    std::string kept;
    kept.reserve(text.size());
    bool dropped = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string_view line(text.data() + start, end - start);
        std::string_view body = line.ends_with('\n') ? line.substr(0, line.size() - 1) : line;
        if (LineName(body) == name) {
            dropped = true;
        } else {
            kept.append(line);
        }
        start = end;
    }
    if (dropped) engine::WriteFileAtomically(listPath, kept);
}

// Appends one line to the stored list (created with its folder when missing).
void AppendListLine(const std::string& listPath, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(listPath).parent_path(), ec);
    int fd = ::open(listPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) throw engine::IOException("cannot open '" + listPath + "': " + std::strerror(errno));
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int err = errno;
            ::close(fd);
            throw engine::IOException("cannot append to '" + listPath + "': " + std::strerror(err));
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) throw engine::IOException("cannot append to '" + listPath + "': " + std::strerror(errno));
}

}  // namespace

BackLoadMgr::BackLoadMgr() : mHandOver(std::make_shared<HandOver>()) { mHandOver->owner = this; }

BackLoadMgr::~BackLoadMgr() {
    std::lock_guard lock(mHandOver->mutex);
    mHandOver->owner = nullptr;
}

bool BackLoadMgr::IsInLoading() const { return mLoadingState.load() != 0; }

void BackLoadMgr::IsInLoading(bool value) { mLoadingState.exchange(value ? 1 : 0); }

void BackLoadMgr::LoadStoredList() {
    mLocalListPath = HotUpdateMgr::JoinUrl(ResConfig::externalResDir(), AssetBundleConfig::AssetCdnMd5Config());
    mLocalMgr = AssetMd5Mgr();
    mLocalMgr.LoadFromFile(mLocalListPath);
}

void BackLoadMgr::BeginLoad(const std::string& baseurl, const AssetMd5Mgr& md5mgr, int state) {
    engine::GC::Collect();
    std::lock_guard lock(mHandOver->mutex);
    mGameState = state;
    LoadStoredList();
    mBaseUrl = baseurl;
    mInLoad = true;
    mPreLoadTime = engine::Time::realtimeSinceStartup();
    for (const AssetMd5CfgPtr& entry : md5mgr.GetDifferentList(mLocalMgr, state, true)) {
        mTotalLoadLen += static_cast<uint64_t>(entry->length);
        mAssetQueue.push(entry);
    }
}

bool BackLoadMgr::BeginLoad(int state) {
    engine::GC::Collect();
    if (engine::SettingsStore::GetInt("BackLoadCdn", 0) >= state) return false;
    if (mGameState >= state) return mInLoad.load();

    CancelRunning();
    mAssetQueue = {};
    mCurAssetCfg.reset();
    mLoadingState.exchange(0);
    mInLoad = false;

    mGameState = state;
    LoadStoredList();
    mBaseUrl = AppConfig::sCdnUrl();
    mPreLoadTime = engine::Time::realtimeSinceStartup();
    std::lock_guard lock(mHandOver->mutex);
    StartListFetch();
    return true;
}

void BackLoadMgr::CancelRunning() {
    std::unique_ptr<DownloadHandler> dropped;
    {
        std::lock_guard lock(mHandOver->mutex);
        ++mHandOver->token;
        dropped = std::move(mDownLoadHander);
        if (dropped) dropped->Dispose();
    }
}

// Under the hand-over lock.
void BackLoadMgr::StartListFetch() {
    mLoadingState.exchange(1);
    const uint64_t token = ++mHandOver->token;
    const std::string url = HotUpdateMgr::JoinUrl(mBaseUrl.value_or(""), AssetBundleConfig::AssetCdnMd5Config());
    mDownLoadHander = std::make_unique<DownloadHandler>(
        url, url, EFileType::AssetBundle, 0,
        [hand = mHandOver, token](const DownloadHandler::Result& r, const std::string&, EFileType,
                                  std::shared_ptr<engine::MemoryStream> stream) { OnListDone(hand, token, r, stream); });
}

// Worker thread.
void BackLoadMgr::OnListDone(const std::shared_ptr<HandOver>& hand, uint64_t token, const DownloadHandler::Result& r,
                             const std::shared_ptr<engine::MemoryStream>& stream) {
    // An unreadable list is a failed fetch. An empty one is how the build tools publish a set
    // without later stages (the start-up update takes it so too): a list without entries.
    std::optional<AssetMd5Mgr> remote;
    if (!r.isHttpError() && stream) {
        try {
            remote.emplace();
            if (!stream->Data().empty()) remote->LoadFromBytes(stream->Data());
        } catch (const std::exception&) {
            remote.reset();
        }
    }
    std::lock_guard lock(hand->mutex);
    if (!hand->IsCurrent(token)) return;
    BackLoadMgr& self = *hand->owner;
    if (!self.RetryOrForget(remote.has_value())) return;
    self.mTotalLoadLen = 1;
    self.mCurLoadLen = 0;
    for (const AssetMd5CfgPtr& entry : remote->GetDifferentList(self.mLocalMgr, self.mGameState, false)) {
        self.mTotalLoadLen += static_cast<uint64_t>(entry->length);
        self.mAssetQueue.push(entry);
    }
    self.mLoadingState.exchange(0);
    self.mInLoad = true;
}

// Under the hand-over lock: a failed request starts again at once, a good one is forgotten.
bool BackLoadMgr::RetryOrForget(bool succeeded) {
    if (!succeeded) {
        mDownLoadHander->StartDownLoad();
        return false;
    }
    mDownLoadHander->Dispose();
    mDownLoadHander.reset();
    return true;
}

void BackLoadMgr::Update() {
    if (!mInLoad) return;
    if (mLoadingState.load() != 0) return;
    std::lock_guard lock(mHandOver->mutex);
    NextItem();
}

// Main thread, under the hand-over lock, while no request is in flight.
void BackLoadMgr::NextItem() {
    if (mAssetQueue.empty()) {
        Log::d("后台下载完成");
        mDownLoadHander.reset();
        mInLoad = false;
        NotifyMgr::GetInstance()->SendMsg(GameEvent::BackDownLoadOver);
        engine::SettingsStore::SetInt("BackLoadCdn", mGameState);
        engine::SettingsStore::Save();
        AppConfig::sResGameStage() = mGameState;
        engine::Destroy(engine::RefTo(this));
        return;
    }
    if (mCurAssetCfg) {
        const uint64_t length = static_cast<uint64_t>(mCurAssetCfg->length);
        mCurLoadLen += length;
        const double now = engine::Time::realtimeSinceStartup();
        const double seconds = now - mPreLoadTime;
        mPreLoadTime = now;
        NotifyMgr::GetInstance()->SendMsg(
            GameEvent::BackDownLoadProgress,
            {mCurLoadLen, mTotalLoadLen, std::floor(static_cast<double>(length) / seconds)});
    }
    mCurAssetCfg = mAssetQueue.front();
    mAssetQueue.pop();
    StartEntryDownload(mCurAssetCfg);
}

// Under the hand-over lock.
void BackLoadMgr::StartEntryDownload(const AssetMd5CfgPtr& entry) {
    mLoadingState.exchange(1);
    const uint64_t token = ++mHandOver->token;
    const std::string url = HotUpdateMgr::JoinUrl(mBaseUrl.value_or(""), entry->mAssetName);
    const std::string dest = HotUpdateMgr::JoinUrl(ResConfig::externalResDir(), entry->mAssetName);
    mDownLoadHander = std::make_unique<DownloadHandler>(
        url, dest, EFileType::AssetBundle, 0,
        [hand = mHandOver, token, entry, listPath = mLocalListPath](
            const DownloadHandler::Result& r, const std::string& destPath, EFileType,
            std::shared_ptr<engine::MemoryStream> stream) { OnEntryDone(hand, token, entry, listPath, r, destPath, stream); });
}

// Worker thread. The MD5 and the bytes of the temporary are done outside the lock; what makes
// the file and its line visible is done under it, and only for the current request.
void BackLoadMgr::OnEntryDone(const std::shared_ptr<HandOver>& hand, uint64_t token, const AssetMd5CfgPtr& entry,
                              const std::string& listPath, const DownloadHandler::Result& r,
                              const std::string& destPath, const std::shared_ptr<engine::MemoryStream>& stream) {
    bool good = !r.isHttpError() && stream && StringUtils::EqualsIgnoreAsciiCase(Util::RSAUtils::GetMd5(stream->Data()), entry->mMd5);
    std::optional<engine::AtomicFileWriter> file;
    std::string writeError;
    if (good) {
        try {
            file.emplace(destPath);
            file->Write(stream->Data());
        } catch (const std::exception& e) {
            writeError = e.what();
            file.reset();
        }
    }

    std::lock_guard lock(hand->mutex);
    if (!hand->IsCurrent(token)) return;  // the temporary, if any, is abandoned with `file`
    BackLoadMgr& self = *hand->owner;
    if (!self.RetryOrForget(good)) return;
    if (self.mLoadingState.load() != 1) {
        // Cleared meanwhile: nothing is written, the next frame goes on.
        self.mLoadingState.exchange(0);
        return;
    }
    try {
        if (!writeError.empty()) throw engine::IOException(writeError);
        // The stale line goes before the file changes and the new line comes after it, so the
        // list never names bytes other than its line's.
        if (self.mLocalMgr.mAssetDict.ContainsKey(entry->mAssetName)) DropListLines(listPath, entry->mAssetName);
        file->Commit();
        AppendListLine(listPath, entry->GetBytes());
    } catch (const std::exception& e) {
        // The load stops here: the entry is not recorded and the flag stays set.
        Log::e("BackLoadMgr cannot store " + entry->mAssetName + ": " + e.what());
        return;
    }
    self.mLoadingState.exchange(0);
}

void BackLoadMgr::OnApplicationQuit() {
    Log::d("BackLoadMgr OnApplicationQuit");
    mInLoad = false;
    CancelRunning();
    DoDestroyInstance();
}

void BackLoadMgr::onDestroy() {
    mInLoad = false;
    mLoadingState.exchange(0);
    Log::d("BackLoadMgr  onDestroy");
    CancelRunning();
    {
        std::lock_guard lock(mHandOver->mutex);
        mHandOver->owner = nullptr;
    }
    SingletonScriptBehaviour<BackLoadMgr>::onDestroy();
}

}  // namespace BackLoadModule
