#include "engine/net/WebRequest.h"

#include <curl/curl.h>

#include <atomic>
#include <cctype>
#include <strings.h>
#include <typeinfo>

#include "engine/io/Encoding.h"
#include "engine/core/Exceptions.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpUrl.h"
#include "engine/core/MainThread.h"
#include "net/HeaderRules.h"
#include "net/Network.h"

namespace engine {
namespace {

thread_local const std::vector<std::vector<uint8_t>>* tIntermediates = nullptr;

// Headers the engine writes itself.
constexpr const char* kSystemHeaders[] = {"Connection", "Content-Length", "Date", "Expect", "Host", "Keep-Alive",
                                          "TE", "Trailer", "Transfer-Encoding", "Upgrade"};

// "NotFound" -> "Not Found", for the status line text of a protocol error.
std::string ReasonPhrase(int code) {
    const std::string name = HttpStatusName(code);
    if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0]))) return {};
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        if (i > 0 && std::isupper(static_cast<unsigned char>(name[i])) && std::islower(static_cast<unsigned char>(name[i - 1])))
            out += ' ';
        out += name[i];
    }
    return out;
}

// A rooted path or a file: URL names a local file; gives its path, or empty for anything else.
std::string LocalPathOf(const std::string& url) {
    if (url.size() > 1 && url[0] == '/' && url[1] != '/') return url;
    if (url.size() > 7 && strncasecmp(url.c_str(), "file://", 7) == 0) {
        std::string rest = url.substr(7);
        if (rest.starts_with("localhost/")) rest = rest.substr(9);
        return rest.starts_with("/") ? rest : std::string();
    }
    return {};
}

struct Classified {
    WebRequestResult result;
    std::string error;
};

Classified Classify(const net::TransferOutcome& o) {
    if (o.localFileMissing) return {WebRequestResult::ConnectionError, o.message};
    if (o.outOfMemory) return {WebRequestResult::DataProcessingError, "Out of memory while receiving data"};
    if (o.tooLarge) return {WebRequestResult::DataProcessingError, "Response body exceeds the maximum size"};
    if (o.insecureRedirect) return {WebRequestResult::ConnectionError, o.message};
    if (o.certificateRefused) return {WebRequestResult::ConnectionError, "Unable to complete SSL connection"};
    switch (o.curlCode) {
        case CURLE_OK:
            if (o.status >= 400) {
                std::string text = "HTTP/1.1 " + std::to_string(o.status);
                if (auto phrase = ReasonPhrase(static_cast<int>(o.status)); !phrase.empty()) text += " " + phrase;
                return {WebRequestResult::ProtocolError, text};
            }
            return {WebRequestResult::Success, {}};
        case CURLE_COULDNT_RESOLVE_HOST: return {WebRequestResult::ConnectionError, "Cannot resolve destination host"};
        case CURLE_COULDNT_CONNECT: return {WebRequestResult::ConnectionError, "Cannot connect to destination host"};
        case CURLE_OPERATION_TIMEDOUT: return {WebRequestResult::ConnectionError, "Request timeout"};
        case CURLE_UNSUPPORTED_PROTOCOL: return {WebRequestResult::ConnectionError, "Unsupported protocol"};
        case CURLE_URL_MALFORMAT: return {WebRequestResult::ConnectionError, "Malformed URL"};
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR: return {WebRequestResult::ConnectionError, "Unable to complete SSL connection"};
        case CURLE_TOO_MANY_REDIRECTS: return {WebRequestResult::ConnectionError, "Redirect limit exceeded"};
        case CURLE_GOT_NOTHING: return {WebRequestResult::ConnectionError, "Received no data in response"};
        case CURLE_WRITE_ERROR:
        case CURLE_BAD_CONTENT_ENCODING: return {WebRequestResult::DataProcessingError, "Failed to receive data"};
        default: return {WebRequestResult::ConnectionError, o.message.empty() ? "Cannot connect to destination host" : o.message};
    }
}

}  // namespace

struct WebRequest::Exchange {
    std::atomic<bool> cancelled{false};
    uint64_t transferId = 0;
};

const char* WebRequestResultName(WebRequestResult result) {
    switch (result) {
        case WebRequestResult::InProgress: return "InProgress";
        case WebRequestResult::Success: return "Success";
        case WebRequestResult::ConnectionError: return "ConnectionError";
        case WebRequestResult::ProtocolError: return "ProtocolError";
        case WebRequestResult::DataProcessingError: return "DataProcessingError";
    }
    return "Unknown";
}

bool CertificateHandler::ValidateCertificate(const std::vector<uint8_t>&) { return false; }

const std::vector<std::vector<uint8_t>>& CertificateHandler::PresentedIntermediates() {
    static const std::vector<std::vector<uint8_t>> kNone;
    return tIntermediates ? *tIntermediates : kNone;
}

DownloadHandlerBuffer::~DownloadHandlerBuffer() { net::RecycleBody(std::move(mData)); }

std::string DownloadHandlerBuffer::text() const {
    size_t skip = (mData.size() >= 3 && mData[0] == 0xEF && mData[1] == 0xBB && mData[2] == 0xBF) ? 3 : 0;
    return utf8::Sanitize(std::string(mData.begin() + static_cast<std::ptrdiff_t>(skip), mData.end()));
}

WebRequest::WebRequest(std::string url, std::string method) : mUrl(std::move(url)), mMethod(std::move(method)) {}

void WebRequest::SetStallTimeout(int seconds) {
    if (seconds <= 0) throw ArgumentOutOfRangeException("seconds");
    mStallTimeoutSeconds = seconds;
}

void WebRequest::SetMaxResponseBodySize(uint64_t bytes) {
    if (bytes == 0) throw ArgumentOutOfRangeException("bytes");
    mMaxBodyBytes = bytes;
}

std::shared_ptr<WebRequest> WebRequest::Create(std::string url, std::string method) {
    if (!net::IsToken(method)) throw ArgumentException("Invalid HTTP method: " + method, "method");
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(url), std::move(method)));
}

WebRequest::~WebRequest() { Dispose(); }

void WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
    if (mSent) throw InvalidOperationException("The web request has already been sent; its headers cannot change.");
    if (!net::IsToken(name)) throw ArgumentException("Cannot set a request header with a blank or invalid name.", "name");
    if (!net::IsHeaderValue(value)) throw ArgumentException("Cannot set a request header value with line breaks or control characters.", "value");
    for (const char* system : kSystemHeaders)
        if (strcasecmp(name.c_str(), system) == 0) throw InvalidOperationException("Cannot override system-specified headers");
    for (auto& [n, v] : mHeaders) {
        if (strcasecmp(n.c_str(), name.c_str()) == 0) {
            v = value;
            return;
        }
    }
    mHeaders.emplace_back(name, value);
}

std::optional<std::string> WebRequest::GetRequestHeader(const std::string& name) const {
    for (const auto& [n, v] : mHeaders)
        if (strcasecmp(n.c_str(), name.c_str()) == 0) return v;
    return std::nullopt;
}

void WebRequest::SetUploadData(std::optional<std::vector<uint8_t>> data) {
    if (mSent) throw InvalidOperationException("The web request has already been sent.");
    mUpload = std::move(data);
}

void WebRequest::SetDownloadHandler(std::unique_ptr<DownloadHandlerBuffer> handler) {
    if (mSent) throw InvalidOperationException("The web request has already been sent.");
    mDownload = std::move(handler);
}

void WebRequest::SetCertificateHandler(std::shared_ptr<CertificateHandler> handler) {
    if (mSent) throw InvalidOperationException("The web request has already been sent.");
    mCertificate = std::move(handler);
}

std::shared_ptr<WebRequestAsyncOperation> WebRequest::SendWebRequest() {
    if (mDisposed) throw InvalidOperationException("The web request has been disposed.");
    if (mSent) throw InvalidOperationException("The web request can only be sent once.");
    mSent = true;
    mOperation = std::make_shared<WebRequestAsyncOperation>(weak_from_this());

    net::TransferSpec spec;
    spec.url = mUrl;
    spec.method = mMethod;
    spec.localFile = LocalPathOf(mUrl);
    bool hasContentType = false;
    for (const auto& [n, v] : mHeaders) {
        spec.headerLines.push_back(n + ": " + v);
        if (strcasecmp(n.c_str(), "Content-Type") == 0) hasContentType = true;
    }
    if (!hasContentType) spec.headerLines.push_back("Content-Type:");  // libcurl would add a form type to a POST
    spec.headerLines.push_back("Expect:");
    spec.body = std::move(mUpload);  // sent once; nothing reads it afterwards
    spec.totalTimeoutMs = mTimeoutSeconds > 0 ? static_cast<long>(mTimeoutSeconds) * 1000 : 0;
    const int stallSeconds = mStallTimeoutSeconds > 0 ? mStallTimeoutSeconds : mTimeoutSeconds;
    spec.stallTimeoutMs = stallSeconds > 0 ? static_cast<long>(stallSeconds) * 1000 : kDefaultStallTimeoutMs;
    spec.maxBodyBytes = mMaxBodyBytes;
    spec.bufferSize = 512 * 1024;
    if (mCertificate) {
        // Handlers of one rule share connections; one without a rule key shares with nobody.
        // The class is part of the key: two classes never share by naming the same rule.
        if (std::string rule = mCertificate->TrustRuleKey(); !rule.empty()) {
            spec.poolKey = std::string("handler:") + typeid(*mCertificate).name() + ":" + rule;
        } else {
            static std::atomic<uint64_t> alone{0};
            spec.poolKey = "handler#" + std::to_string(alone.fetch_add(1) + 1);
            spec.poolReusable = false;
        }
        spec.verifierWantsDefaultVerdict = false;
        spec.verifier = [handler = mCertificate](const ServerCertificateContext& context) {
            std::vector<std::vector<uint8_t>> intermediates;
            intermediates.reserve(context.presentedChain.size());
            for (const auto& c : context.presentedChain) intermediates.push_back(c.der());
            struct Scope {
                explicit Scope(const std::vector<std::vector<uint8_t>>* v) { tIntermediates = v; }
                ~Scope() { tIntermediates = nullptr; }
            } scope(&intermediates);
            return handler->ValidateCertificate(context.certificate.der());
        };
    }

    auto exchange = std::make_shared<Exchange>();
    mExchange = exchange;
    std::weak_ptr<WebRequest> weak = weak_from_this();
    auto done = [exchange, weak](net::TransferOutcome& outcome) {
        if (exchange->cancelled.load(std::memory_order_acquire)) return;
        // Classified here, so that only the verdict and the body go to the main thread: the rest
        // of the outcome is freed on the thread whose heap arena it came from.
        Classified c = Classify(outcome);
        MainThread::Post([exchange, weak, c = std::move(c), status = outcome.status, body = std::move(outcome.body)]() mutable {
            auto self = exchange->cancelled.load(std::memory_order_acquire) ? nullptr : weak.lock();
            if (!self || self->mDisposed) {
                net::RecycleBody(std::move(body));
                return;
            }
            const uint64_t bytes = body.size();
            self->Finish(c.result, std::move(c.error), status, std::move(body), bytes);
        });
    };
    if (spec.localFile.empty()) {
        // Only absolute http and https URLs reach the transport: libcurl would guess a scheme
        // for anything else and look the guess up as a host name.
        auto parsed = HttpUrl::Parse(mUrl);
        if (!parsed || (parsed->scheme != "http" && parsed->scheme != "https")) {
            net::TransferOutcome outcome;
            outcome.curlCode = parsed ? CURLE_UNSUPPORTED_PROTOCOL : CURLE_URL_MALFORMAT;
            done(outcome);
            return mOperation;
        }
    }
    exchange->transferId = net::StartTransfer(std::move(spec), std::move(done));
    return mOperation;
}

void WebRequest::Finish(WebRequestResult result, std::string error, long code, std::vector<uint8_t> body, uint64_t bytes) {
    mResult = result;
    mError = std::move(error);
    mResponseCode = code;
    mDownloadedBytes = bytes;
    if (mDownload) mDownload->mData = std::move(body);
    else net::RecycleBody(std::move(body));
    auto op = mOperation;
    if (op) op->Complete();
}

void WebRequest::Dispose() {
    if (mDisposed) return;
    mDisposed = true;
    if (mExchange && !isDone()) {
        mExchange->cancelled.store(true, std::memory_order_release);
        net::CancelTransfer(mExchange->transferId);
    }
    mCertificate.reset();
    mDownload.reset();
}

}  // namespace engine
