// The reporting side of XPlatformUtility: event-report bodies, reports, the signed POST and the
// self-contained JSON POST.
#include <chrono>

#include "Core/Config/AppConfig.h"
#include "Core/Util/HmacSHA256Util.h"
#include "Core/Util/Log.h"
#include "Plugins/ZUrerodevu/SystemExchange.h"
#include "Plugins/ZUrerodevu/XPlatformUtility.h"
#include "Plugins/ZUrerodevu/XWebRequest.h"
#include "engine/core/Exceptions.h"
#include "engine/net/HttpClient.h"
#include "engine/core/SettingsStore.h"

namespace ZUrerodevu {

namespace {

constexpr const char* kUserIdKey = "Authorization_UserID";
constexpr const char* kSignAlgorithm = "HMAC-SHA256";

// Whole seconds since the Unix epoch, truncated toward zero.
int64_t UnixSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

nlohmann::ordered_json XPlatformUtility::GetEventContentDict(const std::string& funcName, const std::string& actionStr,
                                                             const std::string& extStr) {
    const std::string platform = ToString(AppConfig::PlatForm);
    const std::string& serverId = AppConfig::sServerId();
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["func"] = funcName;
    body["game"] = AppConfig::sGame();
    body["platform"] = platform;
    body["channel"] = AppConfig::Channel();
    body["system_info"] = platform;
    body["ad_channel"] = AppConfig::sAdChannel();
    body["ad_placement"] = AppConfig::sAdPlacement();
    body["pkg"] = GetBundleIdentifier();
    body["device_id"] = GetDeviceId();
    body["ua"] = "";
    body["timestamp"] = UnixSeconds();
    body["user_id"] = engine::SettingsStore::GetString(kUserIdKey, "");
    body["role_id"] = std::to_string(AppConfig::sUserId());
    body["ip"] = "";
    body["ext"] = extStr;
    body["server_id"] = serverId.empty() ? std::string("0") : serverId;
    body["action"] = actionStr;
    return body;
}

std::string XPlatformUtility::ToJsonText(const nlohmann::ordered_json& body) {
    return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void XPlatformUtility::SendCenterEvent(const std::string& funcName, std::function<void(const std::string&)> callBack,
                                       const std::string& actionName, const std::string& ext) {
    const std::string json = ToJsonText(GetEventContentDict(funcName, actionName, ext));
    auto request = XWebRequest::CreateSystemRequest(
        AppConfig::sGameCenterUrl().value(), kJsonContentType,
        [callBack = std::move(callBack)](std::shared_ptr<WWWResponse> response) {
            if (response->IsError()) {
                Log::d("WebRequest  error=" + *response->error);
                return;
            }
            if (callBack) callBack(response->mResponseContent.value_or(std::string()));
        });
    request->Post(json);
}

void XPlatformUtility::SendRequestPostMsgWithHeader(const std::string& url, const std::optional<std::string>& content,
                                                    WWWHeaders* headers, WWWCallback callBack) {
    auto request = XWebRequest::CreateSystemRequest(url, kJsonContentType, std::move(callBack));
    WWWHeaders own;
    WWWHeaders& dict = headers ? *headers : own;

    // Everything that can fail happens before the dictionary changes, so a refused call leaves
    // the caller's dictionary as it was and sends nothing.
    static constexpr const char* kKeys[] = {"sign-algorithm", "sign-appid", "sign-timestamp", "sign-signature"};
    for (const char* key : kKeys)
        for (const auto& entry : dict)
            if (entry.first == key)
                throw engine::ArgumentException(std::string("An item with the same key has already been added. Key: ") + key);
    const std::string timestamp = std::to_string(UnixSeconds());
    const std::string appId = AppConfig::sServerCenterAppId().value();
    const std::string signature = HmacSHA256Util::GenerateSignature(kSignAlgorithm, timestamp, appId, content.value_or(""),
                                                                    AppConfig::sServerCenterSecret().value());

    dict.emplace_back(kKeys[0], kSignAlgorithm);
    dict.emplace_back(kKeys[1], appId);
    dict.emplace_back(kKeys[2], timestamp);
    dict.emplace_back(kKeys[3], signature);
    request->PostWithHeaders(content, &dict);
}

void XPlatformUtility::requestPostMsg(const std::string& url, const std::optional<std::string>& content,
                                      std::function<void(const std::string&, const std::string&)> callback) {
    std::string error;
    try {
        auto request = SystemExchange::Prepare(url, "POST", kJsonContentType, content, nullptr);
        request->Send([callback](engine::HttpResult r) {
            SystemExchange::Outcome outcome = SystemExchange::Read(r);
            if (callback) callback(outcome.error, outcome.content.value_or(std::string()));
        });
        return;
    } catch (const std::exception& e) {
        error = SystemExchange::ProcessingError(e.what());
    }
    // Failed before the exchange started: the callback runs within the call.
    if (callback) callback(error, std::string());
}

}  // namespace ZUrerodevu
