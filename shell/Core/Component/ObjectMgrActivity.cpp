// ObjectMgr's one-time activity report: one event report with the function name "activity",
// repeated on every call until the report service accepts one (reply code 1000), after which the
// stored setting "Activity" marks this installation as reported for good.
#include <nlohmann/json.hpp>

#include "Core/Component/ObjectMgr.h"
#include "Core/Config/AppConfig.h"
#include "Plugins/ZUrerodevu/XPlatformUtility.h"
#include "Plugins/ZUrerodevu/XWebRequest.h"
#include "engine/core/Console.h"
#include "engine/core/SettingsStore.h"

namespace {

constexpr const char* kActivityKey = "Activity";
constexpr int kAcceptedCode = 1000;

}  // namespace

bool ObjectMgr::IsActivityReplyAccepted(const std::string& content) {
    const auto reply = nlohmann::json::parse(content, nullptr, false);
    if (!reply.is_object()) return false;
    const auto code = reply.find("code");
    return code != reply.end() && code->is_number_integer() && code->get<int64_t>() == kAcceptedCode;
}

void ObjectMgr::sendActivityEvent() {
    using ZUrerodevu::XPlatformUtility;
    if (engine::SettingsStore::HasKey(kActivityKey)) return;

    const auto body = XPlatformUtility::GetEventContentDict("activity", "", "");
    engine::Debug::Log("激活上传 DeviceID =" + XPlatformUtility::GetDeviceId() + " uuID=" + AppConfig::sUUID());

    // The handler needs nothing of this component, so it outlives it safely.
    auto request = ZUrerodevu::XWebRequest::CreateSystemRequest(
        AppConfig::sGameCenterUrl().value(), XPlatformUtility::kJsonContentType,
        [](std::shared_ptr<ZUrerodevu::WWWResponse> response) {
            if (response->IsError()) {
                engine::Debug::Log("WebRequest  error=" + *response->error);
                return;
            }
            const std::string content = response->mResponseContent.value_or(std::string());
            if (content.empty() || !IsActivityReplyAccepted(content)) return;
            engine::SettingsStore::SetString(kActivityKey, "true");
            engine::SettingsStore::Save();
            engine::Debug::Log(std::string("激活事件发送成功 success value=") +
                               (engine::SettingsStore::HasKey(kActivityKey) ? "True" : "False"));
        });
    request->Post(XPlatformUtility::ToJsonText(body));
}
