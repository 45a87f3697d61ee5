#include "Plugins/ZUrerodevu/SystemExchange.h"

#include <exception>
#include <vector>

#include "engine/net/HttpClient.h"

namespace ZUrerodevu::SystemExchange {
namespace {

constexpr int kTimeoutMs = 6000;
constexpr int kConnectionLimit = 512;

}  // namespace

std::shared_ptr<engine::HttpRequest> Prepare(const std::string& url, const char* method, const std::string& contentType,
                                             const std::optional<std::string>& content, const WWWHeaders* headers) {
    auto request = engine::HttpRequest::Create(url);
    request->SetTimeout(kTimeoutMs);
    request->SetMethod(method);
    request->SetContentType(contentType);
    if (headers)
        for (const auto& [name, value] : *headers) request->AddHeader(name, value);
    request->SetKeepAlive(false);
    if (content && !content->empty()) request->SetBody(std::vector<uint8_t>(content->begin(), content->end()));
    request->SetConnectionLimit(kConnectionLimit);
    request->SetExpect100Continue(false);
    return request;
}

Outcome Read(engine::HttpResult& result) {
    Outcome outcome;
    try {
        if (result.failed())
            outcome.error = "网络请求失败，错误信息: " + result.failureMessage;
        else if (result.response.statusCode >= 400)
            outcome.error = "请求失败，状态码: " + engine::HttpStatusName(result.response.statusCode);
        else
            outcome.content = result.response.ReadAsText();
    } catch (const std::exception& e) {
        outcome.content.reset();
        outcome.error = ProcessingError(e.what());
    }
    return outcome;
}

std::string ProcessingError(std::string_view message) {
    return "请求处理过程中发生错误，错误信息: " + std::string(message);
}

}  // namespace ZUrerodevu::SystemExchange
