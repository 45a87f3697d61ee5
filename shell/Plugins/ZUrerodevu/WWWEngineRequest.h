// A web request over the engine's web request (engine::WebRequest), run as a routine on the
// main-loop component ObjectMgr: the routine runs inside the call up to the send, waits without
// blocking, resumes on the main thread in a later frame, writes the response record and calls
// the callback itself. It is not listed with the request pump and has no completion flag.
//
// Each operation raises NullReferenceException when the main loop has no instance (nothing is
// sent). A GET whose URL is not an absolute URI ends its routine with that error before any
// request (the engine logs it; no callback). Outcomes: the body as UTF-8 text, or the error
// "ConnectionError", "ProtocolError" (body not delivered) or "DataProcessingError". The engine
// request (60 s time-out, a buffering download handler, a VerifyCertificate handler) is released
// in every case: after the callback, when the callback throws, and when the routine is stopped
// with its host (then no callback runs).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Plugins/ZUrerodevu/WWWRequest.h"
#include "engine/core/Coroutine.h"

namespace ZUrerodevu {

class WWWEngineRequest : public WWWRequest, public std::enable_shared_from_this<WWWEngineRequest> {
public:
    WWWEngineRequest(std::string url, std::string contentType, WWWCallback callBack);

    void Post(std::optional<std::string> content) override;
    void PostWithHeaders(std::optional<std::string> content, const WWWHeaders* headers) override;
    void Get() override;
    void GetWithHeaders(const WWWHeaders* headers) override;

private:
    void Start(engine::Routine routine);
    static engine::Routine posEngineAsync(std::shared_ptr<WWWEngineRequest> self, std::optional<std::string> content,
                                          std::optional<WWWHeaders> header);
    static engine::Routine getEngineAsync(std::shared_ptr<WWWEngineRequest> self, std::optional<WWWHeaders> header);
};

}  // namespace ZUrerodevu
