// A web request over the class library's HTTP client (engine::HttpRequest), handed back to its
// callback by ObjectMgr's request pump.
//
// Each operation first registers the request with ObjectMgr (a NullReferenceException when the
// main loop has no instance: then nothing is sent and no callback follows), then prepares and
// starts the exchange inside the call. The exchange's completion comes back on the main thread
// (the engine's main-thread queue); it writes the response record and sets mResult last, with
// release order. The next frame step of ObjectMgr takes the request out of its list and calls
// SendCallBack, so the callback always runs on the main thread from the pump, never from here.
// A failure before the network (a URL that is not absolute http/https, a refused header) sets
// the record and the flag inside the call; the callback still runs from a later frame step.
//
// Exchanges: 6000 ms for connecting and the response headers, keep-alive off, 512 connections
// for the server's group, no 100-continue, redirects followed, server certificates checked by
// the process-wide rule (Utils::UpdateCACertificates) or the default trust.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Core/Component/PumpedRequest.h"
#include "Plugins/ZUrerodevu/WWWRequest.h"

namespace engine {
struct HttpResult;
}

namespace ZUrerodevu {

class WWWSystemRequest : public WWWRequest, public PumpedRequest, public std::enable_shared_from_this<WWWSystemRequest> {
public:
    WWWSystemRequest(std::string url, std::string contentType, WWWCallback callBack);

    void Post(std::optional<std::string> content) override;
    void PostWithHeaders(std::optional<std::string> content, const WWWHeaders* headers) override;
    void Get() override;
    void GetWithHeaders(const WWWHeaders* headers) override;

    // Calls the callback with the response record when a callback is set; clears nothing.
    void SendCallBack() override;

private:
    void Register();
    void postAsync(std::optional<std::string> content);
    void postWithHeadersAsync(std::optional<std::string> content, const WWWHeaders* headers);
    void getAsync();
    void getAsyncWithHeaders(const WWWHeaders* headers);
    // The one body of the four: prepares and starts the exchange.
    void Begin(const char* method, const std::string& contentType, const std::optional<std::string>& content,
               const WWWHeaders* headers);
    void Complete(engine::HttpResult result);
    void Fail(const std::string& message);
};

}  // namespace ZUrerodevu
