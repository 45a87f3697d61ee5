// The exchange that WWWSystemRequest and XPlatformUtility::requestPostMsg share: a request on the
// class library's HTTP client set up one way (6000 ms for connecting and the response headers,
// keep-alive off, 512 connections for the server's group, no 100-continue, a UTF-8 body only when
// there is content), and its outcome turned into the reply text or one of the three error texts.
// The texts carry no URL; the system request appends ", 网址:" and its URL. Main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Plugins/ZUrerodevu/WWWRequest.h"

namespace engine {
class HttpRequest;
struct HttpResult;
}  // namespace engine

namespace ZUrerodevu::SystemExchange {

// A request ready to send. Throws what the HTTP client throws for a URL that is not absolute
// http or https, or a header it refuses to take as a plain header.
std::shared_ptr<engine::HttpRequest> Prepare(const std::string& url, const char* method, const std::string& contentType,
                                             const std::optional<std::string>& content, const WWWHeaders* headers);

struct Outcome {
    std::string error;                    // empty after a successful exchange
    std::optional<std::string> content;   // the whole body, set only after a successful exchange
};

// A client failure: "网络请求失败，错误信息: " + the client's message; a status of 400 or more:
// "请求失败，状态码: " + the status name (the body is not read); a failure while reading the body:
// the processing error. Otherwise the body as text.
Outcome Read(engine::HttpResult& result);

// "请求处理过程中发生错误，错误信息: " + message: a failure outside the client's own.
std::string ProcessingError(std::string_view message);

}  // namespace ZUrerodevu::SystemExchange
