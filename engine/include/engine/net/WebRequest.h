// The engine's web request: one GET or POST (or the read of a local file by its path), sent on
// the engine's network thread and awaited as an AsyncOperation that completes on the main
// thread at the start of a later frame.
//
//   auto req = engine::WebRequest::Create(url, "GET");
//   req->SetDownloadHandler(std::make_unique<engine::DownloadHandlerBuffer>());
//   req->SetCertificateHandler(std::make_shared<MyHandler>());
//   req->SetTimeout(60);
//   auto op = req->SendWebRequest();
//   co_await engine::WaitForAsync(op);                    // inside a routine
//   if (req->result() == engine::WebRequestResult::Success) use(req->downloadHandler()->text());
//
// Outcomes: Success; ConnectionError (name resolution, connection, certificate refused, time-out
// or stall, a refused redirect from https to http, a missing local file); ProtocolError (status
// 400 or above); DataProcessingError (the answer arrived but the download handler could not
// take it, a body beyond the maximum size among them). error() holds a short text. A request
// that fails (other than by its status) keeps no body.
//
// Limits: every exchange ends. The stall limit (the time-out when set, else 30 s; settable)
// ends one that moves less than 1 KiB within it; the maximum body size (512 MiB; settable)
// ends one whose body would pass it. The buffer grows with the bytes that arrive, whatever
// length the server declares.
//
// A URL that is a rooted path ("/a/b") or a file: URL is read from the local file system (the
// packaged files); anything else goes to libcurl, which refuses schemes other than http and
// https with a ConnectionError.
//
// Certificates: a certificate handler, when set, decides the server certificate of every new
// connection (ValidateCertificate on the network thread; false ends it as a ConnectionError),
// and the host name is still checked. Without one, the default validation applies (the
// installed certificate list as the only anchors, else the system's store). Connections and TLS
// sessions are pooled per handler rule (CertificateHandler::TrustRuleKey) and installed list:
// an exchange reuses only what a handler of the same rule judged.
//
// Lifetime: Dispose (or dropping the last reference) stops an exchange in flight; its operation
// then never completes, and the handlers are released.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/net/HttpClient.h"

namespace engine {

enum class WebRequestResult { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };
const char* WebRequestResultName(WebRequestResult result);

// Decides whether a server certificate is trusted. Called on the network thread, once for each
// new connection of the exchange (a reused connection or a resumed TLS session was judged when
// it was made); the exchange shares ownership of it, so the last release may also happen there.
class CertificateHandler {
public:
    virtual ~CertificateHandler() = default;
    // `certificateData`: the server's certificate, DER. Default: refuse.
    virtual bool ValidateCertificate(const std::vector<uint8_t>& certificateData);
    // Names the rule the handler judges by. Handlers of one class that return the same
    // non-empty key promise to answer alike for every certificate, so connections and sessions
    // one of them accepted may serve exchanges of the others. Empty (the default): the
    // handler's exchange shares with no other.
    virtual std::string TrustRuleKey() const { return {}; }

protected:
    // While ValidateCertificate runs: the other certificates the server presented (DER, in the
    // order sent), usable as intermediates. Empty elsewhere.
    static const std::vector<std::vector<uint8_t>>& PresentedIntermediates();
};

// Holds the whole body in memory. The buffer grows with the bytes that arrive (never beyond a
// declared Content-Length).
class DownloadHandlerBuffer {
public:
    DownloadHandlerBuffer() = default;
    // Hands the body's storage back to the network thread for a later body.
    ~DownloadHandlerBuffer();
    DownloadHandlerBuffer(const DownloadHandlerBuffer&) = default;
    DownloadHandlerBuffer(DownloadHandlerBuffer&&) noexcept = default;
    DownloadHandlerBuffer& operator=(const DownloadHandlerBuffer&) = default;
    DownloadHandlerBuffer& operator=(DownloadHandlerBuffer&&) noexcept = default;
    const std::vector<uint8_t>& data() const noexcept { return mData; }
    // The body as UTF-8 text: a leading byte-order mark is dropped and every invalid sequence
    // becomes U+FFFD.
    std::string text() const;
    // Moves the bytes out (no copy).
    std::vector<uint8_t> TakeData() noexcept { return std::move(mData); }

private:
    friend class WebRequest;
    std::vector<uint8_t> mData;
};

class WebRequestAsyncOperation;

class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    // No check of the URL here; a bad one fails when sent.
    static std::shared_ptr<WebRequest> Create(std::string url, std::string method);
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    const std::string& url() const noexcept { return mUrl; }
    const std::string& method() const noexcept { return mMethod; }

    // Sets a header; a name already set (any case) keeps its place and takes the new value.
    // Headers the engine manages (Content-Length, Host, Transfer-Encoding, Connection, Expect,
    // ...) raise InvalidOperationException; malformed names or values raise ArgumentException.
    void SetRequestHeader(const std::string& name, const std::string& value);
    std::optional<std::string> GetRequestHeader(const std::string& name) const;
    const std::vector<std::pair<std::string, std::string>>& requestHeaders() const noexcept { return mHeaders; }

    // The raw upload body; nothing means no body.
    void SetUploadData(std::optional<std::vector<uint8_t>> data);
    void SetDownloadHandler(std::unique_ptr<DownloadHandlerBuffer> handler);
    DownloadHandlerBuffer* downloadHandler() const noexcept { return mDownload.get(); }
    void SetCertificateHandler(std::shared_ptr<CertificateHandler> handler);
    CertificateHandler* certificateHandler() const noexcept { return mCertificate.get(); }
    // Seconds for the whole exchange; 0 means none.
    void SetTimeout(int seconds) noexcept { mTimeoutSeconds = seconds; }
    int timeout() const noexcept { return mTimeoutSeconds; }
    // Seconds within which at least 1 KiB must arrive or leave; otherwise a ConnectionError
    // ("Request timeout"). Must be > 0. Default: the time-out when set, else 30.
    void SetStallTimeout(int seconds);
    // The largest body taken; a longer one ends the exchange as a DataProcessingError. Must be
    // > 0. Default kDefaultMaxResponseBodySize (512 MiB).
    void SetMaxResponseBodySize(uint64_t bytes);

    // Once per request; a second call, or one after Dispose, raises InvalidOperationException.
    std::shared_ptr<WebRequestAsyncOperation> SendWebRequest();

    bool isDone() const noexcept { return mResult != WebRequestResult::InProgress; }
    WebRequestResult result() const noexcept { return mResult; }
    const std::string& error() const noexcept { return mError; }
    long responseCode() const noexcept { return mResponseCode; }
    uint64_t downloadedBytes() const noexcept { return mDownloadedBytes; }

    // Stops an exchange in flight (its operation never completes) and releases the handlers.
    void Dispose();
    bool isDisposed() const noexcept { return mDisposed; }

private:
    struct Exchange;
    WebRequest(std::string url, std::string method);
    void Finish(WebRequestResult result, std::string error, long code, std::vector<uint8_t> body, uint64_t bytes);

    std::string mUrl, mMethod;
    std::vector<std::pair<std::string, std::string>> mHeaders;
    std::optional<std::vector<uint8_t>> mUpload;
    std::unique_ptr<DownloadHandlerBuffer> mDownload;
    std::shared_ptr<CertificateHandler> mCertificate;
    int mTimeoutSeconds = 0;
    int mStallTimeoutSeconds = 0;  // 0: derived from the time-out
    uint64_t mMaxBodyBytes = kDefaultMaxResponseBodySize;
    WebRequestResult mResult = WebRequestResult::InProgress;
    std::string mError;
    long mResponseCode = 0;
    uint64_t mDownloadedBytes = 0;
    bool mSent = false, mDisposed = false;
    std::shared_ptr<Exchange> mExchange;
    std::shared_ptr<WebRequestAsyncOperation> mOperation;
};

class WebRequestAsyncOperation : public AsyncOperation {
public:
    explicit WebRequestAsyncOperation(std::weak_ptr<WebRequest> request) : mRequest(std::move(request)) {}
    std::shared_ptr<WebRequest> webRequest() const { return mRequest.lock(); }

private:
    std::weak_ptr<WebRequest> mRequest;
};

}  // namespace engine
