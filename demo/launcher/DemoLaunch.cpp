#include "DemoLaunch.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Core/Bundle/AssetMgr.h"
#include "Core/Bundle/BundleMgr.h"
#include "Core/Component/ObjectMgr.h"
#include "Core/Config/AppConfig.h"
#include "Core/Config/AssetBundleConfig.h"
#include "Core/Config/ResConfig.h"
#include "Core/Const/GameEvent.h"
#include "Core/File/FilePathMgr.h"
#include "Core/File/PathUtil.h"
#include "Core/HotUpdate/AppHeader.h"
#include "Core/HotUpdate/AssetMd5Mgr.h"
#include "Core/HotUpdate/VerifyCertificate.h"
#include "Core/Notify/NotifyMgr.h"
#include "Core/Util/AESUtils.h"
#include "Core/Util/Log.h"
#include "Core/Util/RSAUtils.h"
#include "Core/Util/Utils.h"
#include "Logic/DynamicConfig.h"
#include "Logic/LoadDll.h"
#include "Plugins/ZUrerodevu/XPlatformUtility.h"
#include "Plugins/ZUrerodevu/XWebRequest.h"
#include "engine/core/Console.h"
#include "engine/net/HttpClient.h"
#include "engine/core/SettingsStore.h"
#include "engine/core/Screen.h"
#include "engine/core/StringBuilder.h"
#include "engine/net/WebRequest.h"

namespace fs = std::filesystem;

namespace {

constexpr int kUpdateInfoAttempts = 5;
constexpr int kCdnTimeoutSeconds = 100;

// The road's finding (a code package among the downloads), read by the hand-over.
bool sCodeUpdated = false;
// The receiver identity of the progress printer (a receiver registers once per id, and the
// component itself listens to HotUpdateOver for the hand-over).
const char sPrinterTag = 0;

constexpr GameEvent kPrintedEvents[] = {
    GameEvent::HotUpdateExtractLocal,   GameEvent::HotUpdateLocalTotal,        GameEvent::HotUpdateLocalProgress,
    GameEvent::HotUpdateLocalOver,      GameEvent::HotUpdateRequestGameCenter, GameEvent::HotUpdateRemoteTotal,
    GameEvent::HotUpdateRemote,         GameEvent::HotUpdateConnectError,      GameEvent::HotUpdateOver,
    GameEvent::DownLoadApp};

void Say(const std::string& line) { engine::Debug::Log("[demo] " + line); }

// A failure of the road: printed, and the demo quits with kExitFailed.
class RoadFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

void Send(GameEvent id, engine::Args args = {}) { NotifyMgr::GetInstance()->SendMsg(id, std::move(args)); }

std::string Kb(double kb) { return engine::ToText(std::any(kb)) + " KB"; }

// Everything the road learns on the way, shared by its routines.
struct Road {
    std::string root;  // the writable bundle root, ending in '/'
    AppHeader streamHeader, localHeader, remoteHeader;
    AssetMd5Mgr localMgr, remoteMgr, localCdnMgr, remoteCdnMgr;
    bool remoteIsLocal = false;  // the published header is older: the installed list stands
    int32_t backLoadState = 0;
    bool needBackLoad = true;
    bool codeUpdated = false;
    std::string updateInfoReply;
    int downloaded = 0, deleted = 0;
};

// The result of one GET of the engine's web request.
struct Fetched {
    engine::WebRequestResult result = engine::WebRequestResult::InProgress;
    std::string error;
    long status = 0;
    std::vector<uint8_t> bytes;
    bool ok() const { return result == engine::WebRequestResult::Success; }
    std::string Describe() const {
        return std::string(engine::WebRequestResultName(result)) + (status ? " " + std::to_string(status) : "") +
               (error.empty() ? "" : " (" + error + ")");
    }
};

// A packaged file (a rooted path) or a CDN file. CDN fetches have the transfers' time-out and
// certificate check.
engine::Routine Fetch(std::string url, bool fromCdn, std::shared_ptr<Fetched> out) {
    auto request = engine::WebRequest::Create(url, "GET");
    request->SetDownloadHandler(std::make_unique<engine::DownloadHandlerBuffer>());
    if (fromCdn) {
        request->SetTimeout(kCdnTimeoutSeconds);
        request->SetCertificateHandler(std::make_shared<VerifyCertificate>());
    }
    auto operation = request->SendWebRequest();
    co_await engine::WaitForAsync(operation);
    out->result = request->result();
    out->error = request->error();
    out->status = request->responseCode();
    if (out->ok()) out->bytes = request->downloadHandler()->TakeData();
    request->Dispose();
}

// The CDN base URL joined with a file name: one '/' between them, an empty base giving "./".
std::string CdnUrl(const std::string& name) {
    engine::StringBuilder url(AppConfig::sCdnUrl().value_or(""));
    PathUtil::EnsureEndsWithPathSep(url);
    url.Append(name);
    return url.ToString();
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw RoadFailure("cannot write " + path);
}

bool SameMd5(std::string a, std::string b) {
    auto lower = [](std::string& s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    };
    lower(a);
    lower(b);
    return a == b;
}

void TakeInstalledVersions(const AppHeader& header) {
    AppConfig::sAppVer() = header.appVersion();
    AppConfig::sResVer() = header.resVsersion();
    AppConfig::sClientVer() = header.mClientVersion();
    AppConfig::sServerCenterUrl() = header.serverDataUrl();
    AppConfig::sGetServerListUrl() = header.getServerListUrl();
}

// Installed against packaged version header; a newer package replaces the writable bundle root
// with the packaged list and the bundles it names.
engine::Routine LocalCheck(std::shared_ptr<Road> road) {
    Send(GameEvent::HotUpdateExtractLocal, {int32_t{0}});
    if (engine::SettingsStore::HasKey("BackLoadCdn")) {
        road->backLoadState = engine::SettingsStore::GetInt("BackLoadCdn");
        road->needBackLoad = road->backLoadState < AssetBundleConfig::MaxBackLoadState();
    }
    const std::string storedHeader = road->root + AppHeader::ResHdrFileName;
    if (fs::exists(storedHeader)) road->localHeader.LoadFromFile(storedHeader);
    Say(road->localHeader.mInited ? "installed header: app " + road->localHeader.appVersion() + ", resources " +
                                        road->localHeader.resVsersion()
                                  : std::string("installed header: none (first start)"));

    const std::string packagedRoot = ResConfig::internalResDir();
    const std::string packagedHeader = packagedRoot + AppHeader::ResHdrFileName;
    auto packaged = std::make_shared<Fetched>();
    co_await Fetch(packagedHeader, false, packaged);
    if (!packaged->ok() || packaged->bytes.empty())
        throw RoadFailure("cannot read the packaged Header.bin: " + packaged->Describe());
    road->streamHeader.LoadFromBytes(std::span<const uint8_t>(packaged->bytes));
    Say("packaged header: app " + road->streamHeader.appVersion() + ", resources " + road->streamHeader.resVsersion());

    if (road->localHeader.mAppVersion() < road->streamHeader.mAppVersion() ||
        road->localHeader.mResVersion() < road->streamHeader.mResVersion()) {
        Say("the package is newer: the writable bundle root is rebuilt from it");
        if (fs::exists(road->root))
            fs::remove_all(road->root);
        else
            AppConfig::sIsNew() = true;
        fs::create_directories(road->root);

        const std::string listName = AssetBundleConfig::AssetMd5Config();
        const std::string packagedList = packagedRoot + listName;
        auto list = std::make_shared<Fetched>();
        co_await Fetch(packagedList, false, list);
        if (!list->ok() || list->bytes.empty()) throw RoadFailure("cannot read the packaged " + listName);
        road->localMgr.LoadFromBytes(std::span<const uint8_t>(list->bytes));
        WriteBytes(road->root + listName, list->bytes);
        if (road->localMgr.mAssetDict.Count() > 0)
            Send(GameEvent::HotUpdateLocalTotal, {static_cast<double>(road->localMgr.mAssetDict.Count())});
        for (const auto& [name, cfg] : road->localMgr.mAssetDict) {
            const std::string packagedFile = packagedRoot + name;
            auto file = std::make_shared<Fetched>();
            co_await Fetch(packagedFile, false, file);
            if (!file->ok()) throw RoadFailure("cannot read the packaged " + name + ": " + file->Describe());
            WriteBytes(road->root + name, file->bytes);
            Say("  copied packaged " + name + " (" + std::to_string(file->bytes.size()) + " bytes)");
            Send(GameEvent::HotUpdateLocalProgress);
        }
        road->localMgr.SaveFile(road->root + listName);
        road->streamHeader.WriteToFile(storedHeader);
        road->localHeader.CopyHeader(road->streamHeader);
    } else {
        Say("the installed resources are current with the package: nothing copied");
    }
    TakeInstalledVersions(road->localHeader);
    Send(GameEvent::HotUpdateLocalOver);
}

// The update-info request: five attempts, one per frame, as system requests.
engine::Routine RequestUpdateInfo(std::shared_ptr<Road> road) {
    const std::string url = AppConfig::sServerCenterUrl().value();
    nlohmann::ordered_json body;
    body["ver"] = AppConfig::sClientVer();
    body["channel"] = AppConfig::Channel();
    body["platform"] = AppConfig::CDNPlatform;
    body["pkg"] = ZUrerodevu::XPlatformUtility::GetBundleIdentifier();
    const std::string content = body.dump();

    struct Answer {
        bool done = false;
        std::shared_ptr<ZUrerodevu::WWWResponse> response;
        std::string failure;
    };
    for (int attempt = 1; attempt <= kUpdateInfoAttempts; ++attempt) {
        Send(GameEvent::HotUpdateRequestGameCenter);
        Say("update info, attempt " + std::to_string(attempt) + ": POST " + url + " " + content);
        auto answer = std::make_shared<Answer>();
        try {
            auto request = ZUrerodevu::XWebRequest::CreateSystemRequest(
                url, "application/json", [answer](std::shared_ptr<ZUrerodevu::WWWResponse> response) {
                    answer->response = std::move(response);
                    answer->done = true;
                });
            request->Post(content);
        } catch (const std::exception& e) {
            answer->failure = e.what();
            answer->done = true;
        }
        auto answered = [answer] { return answer->done; };
        co_await engine::WaitUntil(answered);
        if (answer->response && !answer->response->IsError() && answer->response->mResponseContent) {
            road->updateInfoReply = *answer->response->mResponseContent;
            co_return;
        }
        Say("  attempt failed: " + (answer->response ? answer->response->error.value_or("no content") : answer->failure));
        engine::NextFrame nextFrame;
        co_await nextFrame;
    }
    Send(GameEvent::HotUpdateConnectError);
    throw RoadFailure("the update-info service did not answer after " + std::to_string(kUpdateInfoAttempts) +
                      " attempts");
}

// A JSON value's text form: a string as it is, anything else as its JSON text.
std::string TextForm(const nlohmann::json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

int32_t IntegerForm(const nlohmann::json& value, const char* key) {
    if (value.is_number_integer()) return value.get<int32_t>();
    if (value.is_string()) {
        try {
            size_t used = 0;
            const std::string text = value.get<std::string>();
            int32_t n = std::stoi(text, &used);
            if (used == text.size()) return n;
        } catch (const std::exception&) {
        }
    }
    throw RoadFailure(std::string("update-info reply: \"") + key + "\" is no integer");
}

// The reply's keys, applied in their fixed order; a missing key keeps its target.
void ApplyUpdateInfo(const std::string& text) {
    nlohmann::json reply = nlohmann::json::parse(text, nullptr, false);
    if (reply.is_discarded() || !reply.is_object()) throw RoadFailure("the update-info reply is no JSON object");
    auto has = [&reply](const char* key) { return reply.contains(key) && !reply[key].is_null(); };
    if (has("cdn")) AppConfig::sCdnUrl() = TextForm(reply["cdn"]);
    if (has("store")) AppConfig::appDownloadUrl() = TextForm(reply["store"]);
    if (has("app_ver")) AppConfig::sRemoteAppVer() = Utils::CalacAppVersion(TextForm(reply["app_ver"]));
    if (has("hotUpdate")) AppConfig::sCdnState() = IntegerForm(reply["hotUpdate"], "hotUpdate");
    if (has("getGuestCode")) AppConfig::sServerGetGuestCodeUrl() = TextForm(reply["getGuestCode"]);
    if (has("signup")) AppConfig::sServerSignUpUrl() = TextForm(reply["signup"]);
    if (has("ip")) AppConfig::sServerIp() = TextForm(reply["ip"]);
    if (has("port")) AppConfig::sServerPort() = TextForm(reply["port"]);
    if (has("serverState")) AppConfig::sServerState() = IntegerForm(reply["serverState"], "serverState");
    if (has("tt_key")) Util::AESUtils::SetKey(TextForm(reply["tt_key"]));
    if (has("verify")) AppConfig::sVerify() = TextForm(reply["verify"]);
    if (has("verify_key")) AppConfig::sVerifyKey() = TextForm(reply["verify_key"]);
    Say("update info: cdn " + AppConfig::sCdnUrl().value_or("(none)") + ", app_ver code " +
        std::to_string(AppConfig::sRemoteAppVer()) + " (installed " + std::to_string(AppConfig::localAppVer()) +
        "), hotUpdate " + std::to_string(AppConfig::sCdnState()) + ", game server " +
        AppConfig::sServerIp().value_or("?") + ":" + AppConfig::sServerPort().value_or("?") +
        (has("tt_key") ? ", session key unwrapped" : ", no session key"));
}

// One MD5 list against its installed counterpart: stale files deleted (one per frame, then the
// kept list saved), new and changed files downloaded one at a time, each written only when its
// MD5 matches and then appended to the stored list.
engine::Routine SyncList(std::shared_ptr<Road> road, bool staged) {
    const std::string listName = staged ? AssetBundleConfig::AssetCdnMd5Config() : AssetBundleConfig::AssetMd5Config();
    AssetMd5Mgr& local = staged ? road->localCdnMgr : road->localMgr;
    AssetMd5Mgr& remote = staged ? road->remoteCdnMgr : road->remoteMgr;
    const int32_t upToStage = staged ? road->backLoadState : 0;

    const std::string listUrl = CdnUrl(listName);
    auto list = std::make_shared<Fetched>();
    co_await Fetch(listUrl, true, list);
    if (!list->ok()) {
        Send(GameEvent::HotUpdateConnectError);
        throw RoadFailure("GET " + listUrl + ": " + list->Describe());
    }
    const std::string listPath = road->root + listName;
    if (fs::exists(listPath)) {
        local.Clear();
        local.LoadFromFile(listPath);
    } else if (staged) {
        Log::d("不存在本地Md5文件");
    }
    remote.Clear();
    if (list->bytes.empty()) throw RoadFailure("the published " + listName + " is empty");
    remote.LoadFromBytes(std::span<const uint8_t>(list->bytes));

    const auto deletes = local.GetDifferentList(remote, upToStage, false);
    const auto updates = remote.GetDifferentList(local, upToStage, false);
    AssetMd5Mgr kept = local.GetSameLstMgr(remote);
    double total = 0, done = 0;
    for (const auto& cfg : updates) total += static_cast<double>(cfg->length);
    Say(listName + " (stages up to " + std::to_string(upToStage) + "): " + std::to_string(remote.mAssetDict.Count()) +
        " published, " + std::to_string(kept.mAssetDict.Count()) + " unchanged, " + std::to_string(deletes.size()) +
        " to delete, " + std::to_string(updates.size()) + " to download (" + Kb(total) + ")");

    if (!updates.empty()) {
        for (const auto& cfg : updates)
            if (cfg->mAssetName.find("hotfix.ab") != std::string::npos ||
                cfg->mAssetName.find("base.ab") != std::string::npos)
                road->codeUpdated = true;
        Send(GameEvent::HotUpdateRemoteTotal, {total});
    }
    if (!deletes.empty()) {
        for (const auto& cfg : deletes) {
            const std::string path = road->root + cfg->mAssetName;
            if (fs::exists(path)) {
                fs::remove(path);
                ++road->deleted;
                Say("  deleted " + cfg->mAssetName);
            }
            engine::NextFrame nextFrame;
            co_await nextFrame;
        }
        kept.SaveFile(listPath);
    }
    for (const auto& cfg : updates) {
        const std::string url = CdnUrl(cfg->mAssetName);
        auto file = std::make_shared<Fetched>();
        co_await Fetch(url, true, file);
        if (!file->ok()) {
            Send(GameEvent::HotUpdateConnectError);
            throw RoadFailure("GET " + url + ": " + file->Describe());
        }
        const std::string md5 = Util::RSAUtils::GetMd5(file->bytes);
        if (!SameMd5(md5, cfg->mMd5)) {
            Send(GameEvent::HotUpdateConnectError);
            throw RoadFailure(cfg->mAssetName + ": the MD5 of the download (" + md5 + ") differs from its list entry (" +
                              cfg->mMd5 + "); nothing stored");
        }
        WriteBytes(road->root + cfg->mAssetName, file->bytes);
        kept.SaveItem(cfg, listPath);
        ++road->downloaded;
        done += static_cast<double>(cfg->length);
        Say("  downloaded " + cfg->mAssetName + " (" + std::to_string(file->bytes.size()) + " bytes, MD5 " + md5 +
            " matches)");
        Send(GameEvent::HotUpdateRemote, {done, total});
    }
    if (staged && road->needBackLoad) {
        size_t next = 0;
        for (const auto& [name, cfg] : remote.mAssetDict)
            if (cfg->mState == road->backLoadState + 1) ++next;
        Say("  stage " + std::to_string(road->backLoadState + 1) + ": " + std::to_string(next) +
            " file(s) left for the background loader (not part of the demo)");
    }
}

// The remote half: app-version gate, published header, the two lists, then the saved result.
// Sets *newAppPublished and returns at once when the gate stops the update.
engine::Routine RemoteUpdate(std::shared_ptr<Road> road, std::shared_ptr<bool> newAppPublished) {
    if (AppConfig::sCdnState() == 0) {
        Say("hotUpdate is 0: no CDN request, the installed header stands");
        road->remoteHeader.CopyHeader(road->localHeader);
    } else {
        if (AppConfig::sRemoteAppVer() > AppConfig::localAppVer()) {
            Send(GameEvent::DownLoadApp);
            road->localHeader.Reset();
            road->remoteHeader.Reset();
            *newAppPublished = true;
            co_return;
        }
        const std::string url = CdnUrl(AppHeader::ResHdrFileName);
        auto header = std::make_shared<Fetched>();
        co_await Fetch(url, true, header);
        if (!header->ok() || header->bytes.empty()) {
            Send(GameEvent::HotUpdateConnectError);
            throw RoadFailure("GET " + url + ": " + header->Describe());
        }
        road->remoteHeader.LoadFromBytes(std::span<const uint8_t>(header->bytes));
        road->remoteHeader.mClientVersion() = road->localHeader.mClientVersion();
        road->remoteHeader.clientVersion() = road->localHeader.clientVersion();
        const bool mainListChanged = road->remoteHeader.assetBundleVersion() != road->localHeader.assetBundleVersion();
        Say("published header: app " + road->remoteHeader.appVersion() + ", resources " +
            road->remoteHeader.resVsersion() + (mainListChanged ? ", main list changed" : ", main list unchanged"));
        if (road->remoteHeader.mResVersion() < road->localHeader.mResVersion()) {
            Say("the published resources are older than the installed ones: only the staged list is checked");
            road->remoteHeader.CopyHeader(road->localHeader);
            road->remoteIsLocal = true;
        } else {
            AppConfig::sAppVer() = engine::Application::version();
            AppConfig::sResVer() = road->remoteHeader.resVsersion();
            if (mainListChanged) co_await SyncList(road, false);
        }
        co_await SyncList(road, true);
    }

    // The published main list as fetched (with a byte-order mark), then the header.
    const std::optional<std::string>& text = road->remoteIsLocal ? road->localMgr.mData : road->remoteMgr.mData;
    if (text && !text->empty()) {
        std::string withMark = "\xEF\xBB\xBF" + *text;
        WriteBytes(road->root + AssetBundleConfig::AssetMd5Config(), std::vector<uint8_t>(withMark.begin(), withMark.end()));
    }
    road->remoteHeader.WriteToFile(road->root + AppHeader::ResHdrFileName);
    if (road->downloaded == 0 && road->deleted == 0)
        Say("the installed resources are up to date: nothing downloaded, nothing deleted");
    else
        Say("update done: " + std::to_string(road->downloaded) + " downloaded, " + std::to_string(road->deleted) +
            " deleted" + (road->codeUpdated ? "; a code package was updated" : ""));
}

void Finish(int code) {
    DemoLaunch::sExitCode = code;
    engine::Application::Quit();
}

// Lets the bus deliver what was sent last (it dispatches in the fixed step), then quits.
engine::Routine FinishSoon(int code) {
    engine::WaitForSecondsRealtime settle{0.1f};
    co_await settle;
    Finish(code);
}

engine::Routine LaunchRoad() {
    auto road = std::make_shared<Road>();
    road->root = ResConfig::externalResDir();
    auto newAppPublished = std::make_shared<bool>(false);
    std::string failure;
    try {
        Say("local check: writable bundle root " + road->root);
        co_await LocalCheck(road);
        if (DemoLaunch::sUpdateInfoUrl) {
            AppConfig::sServerCenterUrl() = *DemoLaunch::sUpdateInfoUrl;
            Say("update-info URL from --update-info-url: " + *DemoLaunch::sUpdateInfoUrl);
        }
        co_await RequestUpdateInfo(road);
        ApplyUpdateInfo(road->updateInfoReply);
        co_await RemoteUpdate(road, newAppPublished);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!failure.empty()) {
        engine::Debug::LogError("[demo] failed: " + failure);
        co_await FinishSoon(DemoLaunch::kExitFailed);
        co_return;
    }
    if (*newAppPublished) {
        Say("a newer app is published (code " + std::to_string(AppConfig::sRemoteAppVer()) +
            "): the update stops here and the player would be offered the download");
        co_await FinishSoon(DemoLaunch::kExitNewAppPublished);
        co_return;
    }
    sCodeUpdated = road->codeUpdated;
    Send(GameEvent::HotUpdateOver);
}

// What the launch component will do once the update is over: the bundle loaders and file roots,
// then the code loader on the launch object, which loads the two code packages and calls the
// game logic's GameEntry.StartGame. The game hands back with CloseLoadUI (RegisterListeners).
engine::Routine HandOver(bool codeUpdated, engine::Ref<engine::SceneObject> launchObject) {
    std::string failure;
    try {
        AssetMgr::GetInstance()->initData();
        BundleMgr::GetInstance()->initData();
        FilePathMgr* paths = FilePathMgr::GetInstance();
        paths->PushRootPath(ResConfig::externalResDir());
        for (const char* search : {"Lua", "Configs", "funcdll"}) paths->PushSearchPathes(search);
        Say("file roots: " + ResConfig::externalResDir() + " with search paths Lua, Configs, funcdll");
        Say(std::string("hand-over to the code loader") + (codeUpdated ? " (the code packages were updated in this run)" : ""));
        auto loader = launchObject->AddComponent<LoadDll>();
        loader->StartCoroutine(loader->StartGame());
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!failure.empty()) {
        engine::Debug::LogError("[demo] failed: " + failure);
        co_await FinishSoon(DemoLaunch::kExitFailed);
    }
}

const char* EventName(GameEvent id) {
    switch (id) {
        case GameEvent::HotUpdateExtractLocal: return "HotUpdateExtractLocal";
        case GameEvent::HotUpdateLocalTotal: return "HotUpdateLocalTotal";
        case GameEvent::HotUpdateLocalProgress: return "HotUpdateLocalProgress";
        case GameEvent::HotUpdateLocalOver: return "HotUpdateLocalOver";
        case GameEvent::HotUpdateRequestGameCenter: return "HotUpdateRequestGameCenter";
        case GameEvent::HotUpdateRemote: return "HotUpdateRemote";
        case GameEvent::HotUpdateRemoteTotal: return "HotUpdateRemoteTotal";
        case GameEvent::HotUpdateConnectError: return "HotUpdateConnectError";
        case GameEvent::HotUpdateOver: return "HotUpdateOver";
        case GameEvent::DownLoadApp: return "DownLoadApp";
        default: return "?";
    }
}

}  // namespace

void DemoLaunch::Start() {
    Say("start-up");
    engine::Console::SetStackTraceLogType(engine::LogType::Log, engine::StackTraceLogType::None);
    engine::Console::SetStackTraceLogType(engine::LogType::Warning, engine::StackTraceLogType::None);
    engine::Console::SetStackTraceLogType(engine::LogType::Error, engine::StackTraceLogType::ScriptOnly);
    engine::HttpClient::SetDefaultConnectionLimit(64);
    Utils::InitDeviceInfo();
    const int quality = engine::SettingsStore::HasKey("PhoneQuality") ? engine::SettingsStore::GetInt("PhoneQuality") : 1;
    Utils::SetQuality(quality);
    engine::Application::SetRunInBackground(true);
    engine::Screen::SetSleepTimeout(engine::SleepTimeout::NeverSleep);
    Utils::UpdateCACertificates();
    AppConfig::localAppVer() = Utils::CalacAppVersion(engine::Application::version());
    AppConfig::sUUID() = ZUrerodevu::XPlatformUtility::GetDeviceId();
    DynamicConfig::RunConfig();
    Say("app " + engine::Application::version() + " (code " + std::to_string(AppConfig::localAppVer()) +
        "), quality " + std::to_string(quality) + ", device id of " + std::to_string(AppConfig::sUUID().size()) +
        " characters, channel " +
        AppConfig::Channel() + "; the SDKs are not part of the demo");
    RegisterListeners();
    ObjectMgr::GetInstance()->StartCoroutine(LaunchRoad());
}

void DemoLaunch::OnDestroy() {
    if (auto bus = NotifyMgr::TryGetInstance()) {
        bus->UnMsg(GameEvent::HotUpdateOver, Receiver(this));
        bus->UnMsg(GameEvent::CloseLoadUI, Receiver(this));
        for (GameEvent id : kPrintedEvents) bus->UnMsg(id, Receiver::Identity(&sPrinterTag));
    }
}

void DemoLaunch::RegisterListeners() {
    auto bus = NotifyMgr::GetInstance();
    auto self = engine::RefTo(this);
    // Registered first, so that the printer (called last-registered first) reports the end
    // before the hand-over starts.
    bus->OnMsg(
        GameEvent::HotUpdateOver,
        [self](const engine::Args&) {
            if (self) self->OnHotUpdateOver();
        },
        Receiver(this));
    // The game logic's hand-back (demo/game/DemoGame.h) ends the road.
    bus->OnMsg(
        GameEvent::CloseLoadUI,
        [self](const engine::Args&) {
            if (!self) return;
            Say("the game logic has taken over: the launch road is done");
            Finish(kExitDone);
        },
        Receiver(this));
    LoadDll::sShowConnectionFailurePage = [] {
        Say("the code packages did not come: the loading screen would show its connection-failure page");
        ObjectMgr::GetInstance()->StartCoroutine(FinishSoon(kExitFailed));
    };
    for (GameEvent id : kPrintedEvents) {
        bus->OnMsg(
            id,
            [self, id](const engine::Args& args) {
                if (!self) return;
                std::string line = std::string("[event] ") + EventName(id);
                if (id == GameEvent::HotUpdateRemote && args.size() == 2)
                    line += " " + Kb(engine::ArgAs<double>(args, 0)) + " of " + Kb(engine::ArgAs<double>(args, 1));
                else if (id == GameEvent::HotUpdateRemoteTotal && args.size() == 1)
                    line += " " + Kb(engine::ArgAs<double>(args, 0)) + " to download";
                else
                    for (const auto& arg : args) line += " " + engine::ToText(arg);
                engine::Debug::Log(line);
            },
            Receiver::Identity(&sPrinterTag));
    }
}

void DemoLaunch::OnHotUpdateOver() {
    Say("the update is over: hand-over to the game logic");
    ObjectMgr::GetInstance()->StartCoroutine(HandOver(sCodeUpdated, sceneObject()));
}
