/*
 * Builds one transfer from a configured request and turns its outcome back into a result for the
 * caller. The setters check their input when called, so Send only assembles a TransferSpec, adds a
 * snapshot of the process-wide certificate rule and starts the transfer, once per request. The
 * request and the transfer share an Exchange that holds the completion; the transfer's end and
 * Abort compete for it, so it runs at most once. Connection limits and the certificate rule are
 * shared by the whole process, not owned by a request.
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <atomic>
#include <mutex>
#include <strings.h>

#include "engine/core/Exceptions.h"
#include "engine/net/HttpUrl.h"
#include "engine/core/MainThread.h"
#include "net/HeaderRules.h"
#include "net/Network.h"

namespace engine {
namespace {

struct Rule {
    // Guards both fields below as a pair: a validator read with another one's generation would put
    // its connections in the wrong pool.
    std::mutex mutex;
    ServerCertificateValidator validator;
    uint64_t generation = 0;  // distinct for each rule installed
};

// Created on first use and never destroyed, so the mutex stays usable while other statics are torn
// down at exit.
Rule& TheRule() {
    static Rule* rule = new Rule();
    return *rule;
}

// Copies both fields under one lock. The caller then holds its own validator and can run it
// without blocking whoever installs the next one.
std::pair<ServerCertificateValidator, uint64_t> CurrentRule() {
    Rule& r = TheRule();
    std::lock_guard lock(r.mutex);
    return {r.validator, r.generation};
}

// Headers that the class library's request manages through its own properties.
constexpr const char* kManagedHeaders[] = {"Accept", "Connection", "Content-Length", "Content-Type", "Date",
                                           "Expect", "Host", "If-Modified-Since", "Keep-Alive", "Proxy-Connection",
                                           "Range", "Referer", "Transfer-Encoding", "User-Agent"};

// The flags come before the curl code because they are more precise. A callback that stops an
// oversized body makes libcurl report CURLE_WRITE_ERROR, which the switch alone would turn into
// Transfer instead of ResponseTooLarge.
HttpFailure FailureOf(const net::TransferOutcome& o) {
    if (o.tooLarge) return HttpFailure::ResponseTooLarge;
    if (o.insecureRedirect) return HttpFailure::InsecureRedirect;
    if (o.timedOut) return HttpFailure::Timeout;
    if (o.certificateRefused) return HttpFailure::Certificate;
    switch (o.curlCode) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return HttpFailure::NameResolution;
        case CURLE_COULDNT_CONNECT: return HttpFailure::Connect;
        case CURLE_OPERATION_TIMEDOUT: return HttpFailure::Timeout;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH: return HttpFailure::Certificate;
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_WRITE_ERROR: return HttpFailure::Transfer;
        default: return HttpFailure::Other;
    }
}

// Success means that the exchange completed, not that the server was pleased: a 404 with CURLE_OK
// takes the path without a failure and carries statusCode 404. The fields are moved out of the
// outcome, so the caller must not read them afterwards.
HttpResult ToResult(net::TransferOutcome& o) {
    HttpResult r;
    if (o.curlCode != CURLE_OK || o.outOfMemory) {
        r.failure = FailureOf(o);
        r.failureMessage = o.message.empty() ? curl_easy_strerror(static_cast<CURLcode>(o.curlCode)) : o.message;
        return r;
    }
    r.response.statusCode = static_cast<int>(o.status);
    r.response.responseUri = std::move(o.effectiveUrl);
    r.response.headers = std::move(o.headers);
    r.response.body = std::move(o.body);
    return r;
}

}  // namespace

// Shared by the request and its transfer. The completion is taken out under the lock by
// whoever comes first: the transfer's end (which runs it, or posts it to the main thread) or
// Abort (which releases it on the aborting thread, never on the network thread).
struct HttpRequest::Exchange {
    std::mutex mutex;
    std::function<void(HttpResult)> completion;
    // Atomic because the task posted to the main thread reads it without taking the mutex.
    std::atomic<bool> aborted{false};
    // Stays 0 until StartTransfer has returned; ids start at 1, so 0 matches no transfer.
    uint64_t transferId = 0;

    std::function<void(HttpResult)> Take() {
        std::lock_guard lock(mutex);
        std::function<void(HttpResult)> taken = std::move(completion);
        // A moved-from std::function has an unspecified state. Clearing it makes a second Take
        // return an empty function for certain.
        completion = nullptr;
        return taken;
    }
};

// Compares names without regard to case and returns the first match, so of several Set-Cookie
// lines only the first is seen here.
std::optional<std::string> HttpResponse::Header(std::string_view name) const {
    for (const auto& [n, v] : headers)
        if (n.size() == name.size() && strncasecmp(n.data(), name.data(), name.size()) == 0) return v;
    return std::nullopt;
}

std::shared_ptr<HttpRequest> HttpRequest::Create(const std::string& url) {
    auto parsed = HttpUrl::Parse(url);
    if (!parsed) {
        if (HttpUrl::IsAbsoluteUri(url) && url.front() != '/') throw NotSupportedException("The URI prefix is not recognized.");
        throw FormatException("Invalid URI: The format of the URI could not be determined.");
    }
    if (parsed->scheme != "http" && parsed->scheme != "https") throw NotSupportedException("The URI prefix is not recognized.");
    std::shared_ptr<HttpRequest> req(new HttpRequest());
    req->mUrl = url;
    req->mGroup = parsed->GroupKey();
    return req;
}

HttpRequest::~HttpRequest() = default;

void HttpRequest::SetMethod(std::string method) {
    if (!net::IsToken(method)) throw ArgumentException("Specified value has invalid characters.", "value");
    mMethod = std::move(method);
}

void HttpRequest::SetContentType(std::string contentType) {
    if (!net::IsHeaderValue(contentType)) throw ArgumentException("Specified value has invalid CRLF characters.", "value");
    mContentType = std::move(contentType);
}

void HttpRequest::AddHeader(const std::string& name, const std::string& value) {
    if (!net::IsToken(name)) throw ArgumentException("Specified value has invalid HTTP Header characters.", "name");
    if (!net::IsHeaderValue(value)) throw ArgumentException("Specified value has invalid CRLF characters.", "value");
    // Compared without case, so "host" is refused as well as "Host". Send writes some of these
    // lines itself, and a second copy from here would contradict it.
    for (const char* managed : kManagedHeaders)
        if (strcasecmp(name.c_str(), managed) == 0)
            throw ArgumentException("The '" + std::string(managed) + "' header must be modified using the appropriate property or method.",
                                    "name");
    mHeaders.emplace_back(name, value);
}

void HttpRequest::SetStallTimeout(int milliseconds) {
    if (milliseconds <= 0) throw ArgumentOutOfRangeException("value");
    mStallTimeoutMs = milliseconds;
}

void HttpRequest::SetMaxResponseContentBufferSize(uint64_t bytes) {
    if (bytes == 0) throw ArgumentOutOfRangeException("value");
    mMaxBodyBytes = bytes;
}

void HttpRequest::SetMaximumAutomaticRedirections(int count) {
    if (count <= 0) throw ArgumentException("The specified value must be greater than 0.", "value");
    mMaxRedirects = count;
}

// Applies to all requests with the same scheme, host and port, including those already waiting.
// Lowering the limit stops no running transfer; it only holds back new ones.
void HttpRequest::SetConnectionLimit(int limit) {
    if (limit <= 0) throw ArgumentOutOfRangeException("value");
    net::SetGroupLimit(mGroup, limit);
}

void HttpRequest::SetBody(std::vector<uint8_t> body) { mBody = std::move(body); }

void HttpRequest::Send(std::function<void(HttpResult)> completion, HttpCompletionThread thread) {
    if (mSent) throw InvalidOperationException("This operation cannot be performed after the request has been submitted.");
    // Set before anything below can throw, so a Send that fails cannot be repeated on the same
    // request.
    mSent = true;

    net::TransferSpec spec;
    spec.url = mUrl;
    spec.method = mMethod;
    if (!mContentType.empty()) spec.headerLines.push_back("Content-Type: " + mContentType);
    else spec.headerLines.push_back("Content-Type:");  // libcurl would add a form type to a POST
    for (const auto& [n, v] : mHeaders) spec.headerLines.push_back(n + ": " + v);
    if (!mKeepAlive) spec.headerLines.push_back("Connection: close");
    if (!mExpect100) spec.headerLines.push_back("Expect:");
    spec.body = std::move(mBody);  // sent once; nothing reads it afterwards
    spec.headerTimeoutMs = mTimeoutMs > 0 ? mTimeoutMs : 0;
    // The first positive setting wins: with no stall timeout and mTimeoutMs at 30000, the stall
    // limit is 30000. A limit of 0 would expire the transfer at its first deadline check.
    spec.stallTimeoutMs = mStallTimeoutMs > 0 ? mStallTimeoutMs : mTimeoutMs > 0 ? mTimeoutMs : kDefaultStallTimeoutMs;
    spec.maxBodyBytes = mMaxBodyBytes;
    spec.maxRedirects = mMaxRedirects;
    spec.forbidReuse = !mKeepAlive;
    // libcurl would negotiate HTTP/2 with a server that offers it, and HTTP/2 has no
    // "Connection: close"; the class library's client speaks HTTP/1.1.
    spec.http11Only = true;
    spec.group = mGroup;
    auto [rule, generation] = CurrentRule();
    if (rule) {
        spec.verifier = std::move(rule);
        // Connections accepted under one rule are reused only under that same installation; the
        // third call that installs a rule gives "rule#3".
        spec.poolKey = "rule#" + std::to_string(generation);
    }

    auto exchange = std::make_shared<Exchange>();
    exchange->completion = std::move(completion);
    // Stored before the transfer starts, so an Abort from a completion on the network thread
    // already finds it.
    mExchange = exchange;
    // Captures the exchange and not the request, so the request may be destroyed while the
    // transfer runs. With NetworkThread the callback can run before Send returns.
    auto done = [exchange, thread](net::TransferOutcome& outcome) {
        std::function<void(HttpResult)> callback = exchange->Take();
        if (!callback) return;
        HttpResult result = ToResult(outcome);
        if (thread == HttpCompletionThread::NetworkThread) {
            callback(std::move(result));
            return;
        }
        // The completion has already left the exchange here, so an Abort made before this task
        // runs can be noticed only through the flag.
        MainThread::Post([exchange, callback = std::move(callback), result = std::move(result)]() mutable {
            if (!exchange->aborted.load(std::memory_order_acquire)) callback(std::move(result));
        });
    };
    exchange->transferId = net::StartTransfer(std::move(spec), std::move(done));
}

// Does nothing before Send, and does not prevent a later one. The dropped completion is destroyed
// on return, with no lock held, so its destructor may call back into this request. A repeated call
// finds an empty slot and an id that is no longer known.
void HttpRequest::Abort() {
    if (!mExchange) return;
    mExchange->aborted.store(true, std::memory_order_release);
    std::function<void(HttpResult)> dropped = mExchange->Take();
    net::CancelTransfer(mExchange->transferId);
}

// Reaches only groups whose limit has not been looked up yet. If a host was first used under a
// default of 2, raising the default to 6 leaves that host at 2.
void HttpClient::SetDefaultConnectionLimit(int limit) {
    if (limit <= 0) throw ArgumentOutOfRangeException("value");
    net::SetDefaultGroupLimit(limit);
}

int HttpClient::DefaultConnectionLimit() noexcept { return net::DefaultGroupLimit(); }

// Not a pure read: asking about a new group fixes the present default as its limit.
int HttpClient::ConnectionLimit(const std::string& url) {
    auto parsed = HttpUrl::Parse(url);
    if (!parsed) throw FormatException("Invalid URI: The format of the URI could not be determined.");
    return net::GroupLimit(parsed->GroupKey());
}

// An empty rule restores default validation. Requests already sent keep the copy they took.
void HttpClient::SetServerCertificateValidationCallback(ServerCertificateValidator rule) {
    Rule& r = TheRule();
    std::lock_guard lock(r.mutex);
    r.validator = std::move(rule);
    ++r.generation;  // connections judged by the old rule are not lent to the new one
}

bool HttpClient::HasServerCertificateValidationCallback() {
    Rule& r = TheRule();
    std::lock_guard lock(r.mutex);
    return static_cast<bool>(r.validator);
}

}  // namespace engine
