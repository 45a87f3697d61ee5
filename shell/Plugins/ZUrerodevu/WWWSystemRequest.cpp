#include "Plugins/ZUrerodevu/WWWSystemRequest.h"

#include "Core/Component/ObjectMgr.h"
#include "Plugins/ZUrerodevu/SystemExchange.h"
#include "Plugins/ZUrerodevu/XPlatformUtility.h"
#include "engine/core/Exceptions.h"
#include "engine/net/HttpClient.h"

namespace ZUrerodevu {

WWWSystemRequest::WWWSystemRequest(std::string url, std::string contentType, WWWCallback callBack)
    : WWWRequest(std::move(url), std::move(contentType), std::move(callBack)) {}

void WWWSystemRequest::Register() {
    auto mgr = ObjectMgr::GetInstance();
    if (!mgr) throw engine::NullReferenceException("Object reference not set to an instance of an object.");
    mgr->AddSystemRequest(shared_from_this());
}

void WWWSystemRequest::Post(std::optional<std::string> content) {
    Register();
    postAsync(std::move(content));
}

void WWWSystemRequest::PostWithHeaders(std::optional<std::string> content, const WWWHeaders* headers) {
    Register();
    postWithHeadersAsync(std::move(content), headers);
}

void WWWSystemRequest::Get() {
    Register();
    getAsync();
}

void WWWSystemRequest::GetWithHeaders(const WWWHeaders* headers) {
    Register();
    getAsyncWithHeaders(headers);
}

void WWWSystemRequest::SendCallBack() {
    if (mCallback) mCallback(mResponse);
}

void WWWSystemRequest::postAsync(std::optional<std::string> content) { Begin("POST", mContentType, content, nullptr); }

void WWWSystemRequest::postWithHeadersAsync(std::optional<std::string> content, const WWWHeaders* headers) {
    Begin("POST", XPlatformUtility::kJsonContentType, content, headers);
}

void WWWSystemRequest::getAsync() { Begin("GET", mContentType, std::nullopt, nullptr); }

void WWWSystemRequest::getAsyncWithHeaders(const WWWHeaders* headers) { Begin("GET", mContentType, std::nullopt, headers); }

void WWWSystemRequest::Begin(const char* method, const std::string& contentType, const std::optional<std::string>& content,
                             const WWWHeaders* headers) {
    try {
        auto request = SystemExchange::Prepare(mUrl, method, contentType, content, headers);
        // The exchange holds this request until its completion has run.
        auto self = shared_from_this();
        request->Send([self](engine::HttpResult result) { self->Complete(std::move(result)); });
    } catch (const std::exception& e) {
        Fail(e.what());
    }
}

void WWWSystemRequest::Complete(engine::HttpResult result) {
    SystemExchange::Outcome outcome = SystemExchange::Read(result);
    if (outcome.error.empty())
        mResponse->mResponseContent = std::move(outcome.content);
    else
        mResponse->error = outcome.error + ", 网址:" + mUrl;
    SetResult();
}

void WWWSystemRequest::Fail(const std::string& message) {
    mResponse->error = SystemExchange::ProcessingError(message) + ", 网址:" + mUrl;
    SetResult();
}

}  // namespace ZUrerodevu
