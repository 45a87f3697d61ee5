// The class library's asynchronous HTTP client: one request object per exchange, sent on the
// engine's network thread (libcurl), with its completion called back either on the main thread
// (posted to the main-thread queue, run at the start of a later frame) or directly on the
// network thread (for callers that hand back through their own flag).
//
//   auto req = engine::HttpRequest::Create(url);        // FormatException / NotSupportedException
//   req->SetMethod("POST"); req->SetContentType("application/json");
//   req->AddHeader("X-Id", "7");                         // ArgumentException if refused
//   req->SetBody(bytes);                                  // content length = bytes.size()
//   req->Send([](engine::HttpResult r) { ... });         // on the main thread, later
//
// What an exchange does: HTTP/1.1 (never HTTP/2, even with a server that offers it); headers go
// out in the order they were added; redirects are followed (50 by default), but never one from
// https to http; the time-out bounds connecting plus receiving the final response's headers,
// not the body transfer; keep-alive off sends "Connection: close"; the 100-continue
// expectation can be turned off. Every exchange ends: one that moves less than 1 KiB within
// its stall limit (by default its time-out) ends as a time-out, and a body beyond the maximum
// size (512 MiB by default) ends it as a failure. Each server
// (scheme, host, port) is a connection group with a connection limit: exchanges beyond it wait,
// and their time-out starts only when they get a connection.
// A group's limit starts at the process default (HttpClient::SetDefaultConnectionLimit) when the
// group is first used, and a request may raise it (SetConnectionLimit).
//
// Outcomes: a client failure (no connection, name resolution, TLS, time-out, broken transfer) is
// HttpResult::failed with the client's message; any HTTP status, 400 and above included, is a
// response. The completion is called exactly once, unless the request is aborted first or the
// engine shuts down (then never).
//
// Server certificates: with no rule installed, the default validation applies (the installed
// certificate list of HttpCertificates as the only anchors, else the system's store). A
// process-wide rule replaces the chain decision; the host name is checked in every case. The
// rule runs on the network thread for every new connection; connections and TLS sessions are
// pooled per rule and installed list, so a reused connection or a resumed session was judged
// by the same rule. Replacing the rule or the list starts fresh connections.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/net/HttpCertificates.h"

namespace engine {

// The largest response body an exchange takes unless the request sets its own (the largest CDN
// bundle fits with room to spare).
inline constexpr uint64_t kDefaultMaxResponseBodySize = uint64_t(512) << 20;
// The stall limit of an exchange whose request sets neither a stall limit nor a time-out.
inline constexpr int kDefaultStallTimeoutMs = 30000;

// The reason-phrase name of a status ("NotFound", "InternalServerError"); a code without a name
// gives its decimal number.
std::string HttpStatusName(int statusCode);

// Body text: UTF-8, unless a leading byte-order mark names UTF-16 or UTF-32; the mark is dropped
// and invalid sequences become U+FFFD.
std::string DecodeHttpBodyText(const std::vector<uint8_t>& body);

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpResponse {
    int statusCode = 0;
    std::string responseUri;  // the final URL after redirects
    HttpHeaders headers;      // of the final response, in arrival order
    std::vector<uint8_t> body;

    std::optional<std::string> Header(std::string_view name) const;  // first match, any case
    std::string ReadAsText() const { return DecodeHttpBodyText(body); }
};

// ResponseTooLarge: the body passed the request's maximum size. InsecureRedirect: a redirect
// from https to http was refused (the message names its Location).
enum class HttpFailure { None, NameResolution, Connect, Timeout, Certificate, Transfer, Other, ResponseTooLarge, InsecureRedirect };

struct HttpResult {
    HttpFailure failure = HttpFailure::None;
    std::string failureMessage;  // the client's message when failed
    HttpResponse response;       // valid when not failed

    bool failed() const noexcept { return failure != HttpFailure::None; }
};

enum class HttpCompletionThread { MainThread, NetworkThread };

// Bits of the default validation's findings handed to the process-wide rule.
enum SslPolicyErrors : unsigned {
    SslPolicyNone = 0,
    SslPolicyRemoteCertificateNotAvailable = 1,
    SslPolicyRemoteCertificateNameMismatch = 2,
    SslPolicyRemoteCertificateChainErrors = 4,
};

struct ServerCertificateContext {
    std::string host;                                  // the name (or address) being connected to
    X509Certificate certificate;                       // the server's certificate
    std::vector<X509Certificate> presentedChain;       // what the server sent after its own
    unsigned sslPolicyErrors = SslPolicyNone;          // of the default validation
};
using ServerCertificateValidator = std::function<bool(const ServerCertificateContext&)>;

class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
public:
    // An absolute http or https URL. A text that is no absolute URL raises FormatException; one
    // with another scheme raises NotSupportedException.
    static std::shared_ptr<HttpRequest> Create(const std::string& url);
    ~HttpRequest();

    const std::string& url() const noexcept { return mUrl; }

    // A token ("GET", "POST", ...); anything else raises ArgumentException.
    void SetMethod(std::string method);
    // Milliseconds for connecting and receiving the response headers; <= 0 means no limit.
    // Default 100000.
    void SetTimeout(int milliseconds) noexcept { mTimeoutMs = milliseconds; }
    // Milliseconds within which at least 1 KiB must arrive or leave, from the start to the end
    // of the body; otherwise the exchange ends as a time-out. Must be > 0. Default: the time-out
    // when it is > 0, else kDefaultStallTimeoutMs.
    void SetStallTimeout(int milliseconds);
    // The largest body taken; a longer one (declared or arriving) fails the exchange with
    // HttpFailure::ResponseTooLarge. Must be > 0. Default kDefaultMaxResponseBodySize.
    void SetMaxResponseContentBufferSize(uint64_t bytes);
    // Empty: no Content-Type header.
    void SetContentType(std::string contentType);
    // Appends a header. Headers the client manages itself (Connection, Content-Length,
    // Content-Type, Expect, Host, Transfer-Encoding, ...) and malformed names or values
    // raise ArgumentException.
    void AddHeader(const std::string& name, const std::string& value);
    void SetKeepAlive(bool keepAlive) noexcept { mKeepAlive = keepAlive; }
    void SetExpect100Continue(bool expect) noexcept { mExpect100 = expect; }
    void SetMaximumAutomaticRedirections(int count);
    // Sets the limit of this request's connection group now (it stays for later requests).
    void SetConnectionLimit(int limit);
    // The request body; its size is the content length.
    void SetBody(std::vector<uint8_t> body);

    // Starts the exchange; once per request (a second call raises InvalidOperationException).
    void Send(std::function<void(HttpResult)> completion,
              HttpCompletionThread thread = HttpCompletionThread::MainThread);
    // Drops the completion (released on the calling thread) and stops the exchange; nothing is
    // called afterwards, unless a network-thread completion had already begun.
    void Abort();

private:
    struct Exchange;
    HttpRequest() = default;

    std::string mUrl;
    std::string mGroup;
    std::string mMethod = "GET";
    std::string mContentType;
    HttpHeaders mHeaders;
    std::optional<std::vector<uint8_t>> mBody;
    int mTimeoutMs = 100000;
    int mStallTimeoutMs = 0;  // 0: derived from the time-out
    uint64_t mMaxBodyBytes = kDefaultMaxResponseBodySize;
    int mMaxRedirects = 50;
    bool mKeepAlive = true;
    bool mExpect100 = true;
    bool mSent = false;
    std::shared_ptr<Exchange> mExchange;
};

class HttpClient {
public:
    // The limit a connection group starts with; groups already in use keep theirs. Default 2.
    static void SetDefaultConnectionLimit(int limit);
    static int DefaultConnectionLimit() noexcept;
    // The limit of the group of an http(s) URL (its current one, or the default if unused).
    static int ConnectionLimit(const std::string& url);

    // Replaces the process-wide server-certificate rule; an empty function restores the default
    // validation. Applies to exchanges that start afterwards.
    static void SetServerCertificateValidationCallback(ServerCertificateValidator rule);
    static bool HasServerCertificateValidationCallback();
};

}  // namespace engine
