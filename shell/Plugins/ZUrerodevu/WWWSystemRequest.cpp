#include "Plugins/ZUrerodevu/WWWSystemRequest.h"

#include "Core/Component/ObjectMgr.h"
#include "engine/core/Exceptions.h"
#include "engine/net/HttpClient.h"

namespace ZUrerodevu {
namespace {

constexpr int kTimeoutMs = 6000;
constexpr int kConnectionLimit = 512;
constexpr const char* kJsonType = "application/json;charset=UTF-8";

}  // namespace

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
    Begin("POST", kJsonType, content, headers);
}

void WWWSystemRequest::getAsync() { Begin("GET", mContentType, std::nullopt, nullptr); }

void WWWSystemRequest::getAsyncWithHeaders(const WWWHeaders* headers) { Begin("GET", mContentType, std::nullopt, headers); }

void WWWSystemRequest::Begin(const char* method, const std::string& contentType, const std::optional<std::string>& content,
                             const WWWHeaders* headers) {
    try {
        auto request = engine::HttpRequest::Create(mUrl);
        request->SetTimeout(kTimeoutMs);
        request->SetMethod(method);
        request->SetContentType(contentType);
        if (headers && !headers->empty())
            for (const auto& [name, value] : *headers) request->AddHeader(name, value);
        request->SetKeepAlive(false);
        if (content && !content->empty()) request->SetBody(std::vector<uint8_t>(content->begin(), content->end()));
        request->SetConnectionLimit(kConnectionLimit);
        request->SetExpect100Continue(false);
        // The exchange holds this request until its completion has run.
        auto self = shared_from_this();
        request->Send([self](engine::HttpResult result) { self->Complete(std::move(result)); });
    } catch (const std::exception& e) {
        Fail(e.what());
    }
}

void WWWSystemRequest::Complete(engine::HttpResult result) {
    try {
        if (result.failed()) {
            mResponse->error = "网络请求失败，错误信息: " + result.failureMessage + ", 网址:" + mUrl;
        } else if (result.response.statusCode >= 400) {
            mResponse->error =
                "请求失败，状态码: " + engine::HttpStatusName(result.response.statusCode) + ", 网址:" + mUrl;
        } else {
            mResponse->mResponseContent = result.response.ReadAsText();
        }
    } catch (const std::exception& e) {
        mResponse->mResponseContent.reset();
        Fail(e.what());
        return;
    }
    SetResult();
}

void WWWSystemRequest::Fail(const std::string& message) {
    mResponse->error = "请求处理过程中发生错误，错误信息: " + message + ", 网址:" + mUrl;
    SetResult();
}

}  // namespace ZUrerodevu
