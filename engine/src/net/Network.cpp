#include "net/Network.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <arpa/inet.h>
#include <sys/mman.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "engine/core/Console.h"
#include "net/TrustStore.h"

namespace engine::net {
namespace {

using Clock = std::chrono::steady_clock;

// Reservations from a Content-Length beyond this are not made up front (a hostile length must
// not allocate); the buffer then grows as data arrives.
constexpr curl_off_t kMaxReserve = curl_off_t(1) << 30;
// Bodies from this size on get their buffer's pages faulted in by a helper thread while the data
// is still on its way, so that the network thread only copies.
constexpr size_t kPrefaultFrom = size_t(4) << 20;

struct Transfer {
    uint64_t id = 0;
    TransferSpec spec;
    TransferDone done;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::shared_ptr<const TrustSnapshot> trust;
    char errbuf[CURL_ERROR_SIZE] = {};
    TransferOutcome outcome;
    bool inBlock = false;     // a response header block is being read
    bool headersDone = false; // the final response's headers are in
    Clock::time_point headerDeadline = Clock::time_point::max();
    std::thread prefault;

    ~Transfer() {
        if (prefault.joinable()) prefault.join();
        if (headers) curl_slist_free_all(headers);
        if (easy) curl_easy_cleanup(easy);
    }
};

// Faults in the pages of a freshly reserved body buffer. It writes nothing (the kernel only maps
// the pages), so it may run beside the copies into the same buffer; where the call is not
// supported it does nothing.
void StartPrefault(Transfer& t) {
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(t.outcome.body.data()) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(t.outcome.body.data()) + t.outcome.body.capacity()) & ~(page - 1);
    if (end <= begin || t.prefault.joinable()) return;
#ifdef MADV_POPULATE_WRITE
    try {
        t.prefault = std::thread([begin, end] { ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE); });
    } catch (const std::system_error&) {
        // No thread to spare: the copies fault the pages in themselves.
    }
#endif
}

struct Command {
    enum Kind { Start, Cancel } kind;
    uint64_t id = 0;
    std::unique_ptr<Transfer> transfer;
};

struct GroupTable {
    std::mutex mutex;
    int defaultLimit = 2;
    std::unordered_map<std::string, int> limits;
};

GroupTable& Groups() {
    static GroupTable* table = new GroupTable();
    return *table;
}

std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
    return std::string(s.substr(b, e - b));
}

bool IsRedirectStatus(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::optional<X509Certificate> ToCertificate(X509* x) {
    unsigned char* der = nullptr;
    const int len = i2d_X509(x, &der);
    if (len <= 0) return std::nullopt;
    auto cert = X509Certificate::FromDer(std::span<const uint8_t>(der, static_cast<size_t>(len)));
    OPENSSL_free(der);
    return cert;
}

bool IsIpLiteral(const std::string& host) {
    unsigned char buf[16];
    return inet_pton(AF_INET, host.c_str(), buf) == 1 || inet_pton(AF_INET6, host.c_str(), buf) == 1;
}

// The certificate step of a TLS handshake: the default validation first, then the transfer's own
// decision. Returning 1 with X509_V_OK accepts the chain; libcurl still checks the host name.
int VerifyCertificateChain(X509_STORE_CTX* ctx, void* arg) {
    auto* t = static_cast<Transfer*>(arg);
    const int defaultOk = X509_verify_cert(ctx);
    if (!t->spec.verifier) return defaultOk;

    bool accept = false;
    try {
        X509* leaf = X509_STORE_CTX_get0_cert(ctx);
        std::optional<X509Certificate> cert = leaf ? ToCertificate(leaf) : std::nullopt;
        if (cert) {
            ServerCertificateContext context{std::string(), *cert, {}, SslPolicyNone};
            SSL* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(ctx, SSL_get_ex_data_X509_STORE_CTX_idx()));
            if (const char* sni = ssl ? SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name) : nullptr) {
                context.host = sni;
            } else if (char* ip = nullptr; curl_easy_getinfo(t->easy, CURLINFO_PRIMARY_IP, &ip) == CURLE_OK && ip) {
                context.host = ip;
            }
            if (STACK_OF(X509)* sent = X509_STORE_CTX_get0_untrusted(ctx)) {
                for (int i = 0; i < sk_X509_num(sent); ++i) {
                    X509* x = sk_X509_value(sent, i);
                    if (x == leaf || X509_cmp(x, leaf) == 0) continue;
                    if (auto c = ToCertificate(x)) context.presentedChain.push_back(std::move(*c));
                }
            }
            if (defaultOk != 1) context.sslPolicyErrors |= SslPolicyRemoteCertificateChainErrors;
            const bool nameOk = IsIpLiteral(context.host)
                                    ? X509_check_ip_asc(leaf, context.host.c_str(), 0) == 1
                                    : X509_check_host(leaf, context.host.c_str(), context.host.size(), 0, nullptr) == 1;
            if (!nameOk) context.sslPolicyErrors |= SslPolicyRemoteCertificateNameMismatch;
            accept = t->spec.verifier(context);
        }
    } catch (const std::exception& e) {
        Debug::LogException(e);
        accept = false;
    } catch (...) {
        accept = false;
    }
    ERR_clear_error();
    if (accept) {
        X509_STORE_CTX_set_error(ctx, X509_V_OK);
        return 1;
    }
    t->outcome.certificateRefused = true;
    X509_STORE_CTX_set_error(ctx, X509_V_ERR_APPLICATION_VERIFICATION);
    return 0;
}

CURLcode SetupSslContext(CURL*, void* sslctx, void* userp) {
    SSL_CTX_set_cert_verify_callback(static_cast<SSL_CTX*>(sslctx), VerifyCertificateChain, userp);
    return CURLE_OK;
}

size_t OnHeader(char* buffer, size_t size, size_t count, void* userp) {
    auto* t = static_cast<Transfer*>(userp);
    const size_t n = size * count;
    std::string_view line(buffer, n);
    try {
        if (line.starts_with("HTTP/")) {
            // A new response: an interim one, a redirect, or the final one.
            t->inBlock = true;
            t->outcome.headers.clear();
            t->outcome.body.clear();
            const size_t sp = line.find(' ');
            t->outcome.status = sp == std::string_view::npos ? 0 : std::atol(std::string(line.substr(sp + 1, 3)).c_str());
        } else if (line == "\r\n" || line == "\n") {
            if (!t->inBlock) return n;
            t->inBlock = false;
            const long status = t->outcome.status;
            bool final = status >= 200;
            if (final && IsRedirectStatus(status) && t->spec.maxRedirects > 0) {
                long redirects = 0;
                curl_easy_getinfo(t->easy, CURLINFO_REDIRECT_COUNT, &redirects);
                bool hasLocation = false;
                for (const auto& h : t->outcome.headers)
                    if (strcasecmp(h.first.c_str(), "Location") == 0) hasLocation = true;
                if (hasLocation && redirects < t->spec.maxRedirects) final = false;
            }
            if (final) {
                t->headersDone = true;
                curl_off_t length = -1;
                if (curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0 &&
                    length <= kMaxReserve)
                {
                    t->outcome.body.reserve(static_cast<size_t>(length));
                    if (t->outcome.body.capacity() >= kPrefaultFrom) StartPrefault(*t);
                }
            }
        } else if (const size_t colon = line.find(':'); colon != std::string_view::npos && t->inBlock) {
            t->outcome.headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
        }
    } catch (const std::bad_alloc&) {
        t->outcome.outOfMemory = true;
        return 0;
    }
    return n;
}

size_t OnBody(char* data, size_t size, size_t count, void* userp) {
    auto* t = static_cast<Transfer*>(userp);
    const size_t n = size * count;
    t->headersDone = true;
    try {
        // insert copies once; resize would zero the bytes first.
        auto& body = t->outcome.body;
        body.insert(body.end(), reinterpret_cast<const uint8_t*>(data), reinterpret_cast<const uint8_t*>(data) + n);
    } catch (const std::bad_alloc&) {
        t->outcome.outOfMemory = true;
        return 0;
    }
    return n;
}

class Network;
thread_local Network* tOwnNetwork = nullptr;

class Network {
public:
    Network() {
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        mMulti = curl_multi_init();
        mThread = std::thread([this] { Run(); });
    }

    ~Network() {
        {
            std::lock_guard lock(mMutex);
            mStop = true;
        }
        curl_multi_wakeup(mMulti);
        if (mThread.joinable()) mThread.join();
        // What was never completed is dropped here, on the thread that shuts down, so that the
        // completions it holds (and whatever they hold) are released there too.
        for (auto& [id, t] : mTransfers)
            if (t->easy) curl_multi_remove_handle(mMulti, t->easy);
        mTransfers.clear();
        mCommands.clear();
        curl_multi_cleanup(mMulti);
    }

    void Post(Command command) {
        {
            std::lock_guard lock(mMutex);
            if (mStop) return;  // shutting down: the transfer is dropped, its completion never runs
            mCommands.push_back(std::move(command));
        }
        curl_multi_wakeup(mMulti);
    }

    bool IsNetworkThread() const { return std::this_thread::get_id() == mThread.get_id(); }

private:
    struct Group {
        int active = 0;
        std::deque<uint64_t> waiting;
    };

    void Run() {
        tOwnNetwork = this;
        for (;;) {
            std::vector<Command> commands;
            {
                std::lock_guard lock(mMutex);
                if (mStop) break;
                commands.swap(mCommands);
            }
            for (auto& c : commands) Handle(c);
            // A finished transfer frees a slot: start the next one of its group at once.
            bool finished = false;
            do {
                LaunchWaiting();
                int running = 0;
                curl_multi_perform(mMulti, &running);
                finished = Collect();
                finished = CheckDeadlines() || finished;
            } while (finished);
            curl_multi_poll(mMulti, nullptr, 0, PollTimeoutMs(), nullptr);
        }
        tOwnNetwork = nullptr;
    }

    int PollTimeoutMs() const {
        auto nearest = Clock::time_point::max();
        for (const auto& [id, t] : mTransfers)
            if (t->easy && !t->headersDone) nearest = std::min(nearest, t->headerDeadline);
        if (nearest == Clock::time_point::max()) return 1000;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(nearest - Clock::now()).count() + 1;
        return static_cast<int>(std::clamp<long long>(ms, 0, 1000));
    }

    void Handle(Command& c) {
        if (c.kind == Command::Cancel) {
            auto it = mTransfers.find(c.id);
            if (it == mTransfers.end()) return;
            Transfer& t = *it->second;
            if (t.easy) {
                curl_multi_remove_handle(mMulti, t.easy);
                ReleaseSlot(t.spec.group);
            } else if (!t.spec.group.empty()) {
                auto& w = mGroups[t.spec.group].waiting;
                w.erase(std::remove(w.begin(), w.end(), t.id), w.end());
            }
            mTransfers.erase(it);
            return;
        }
        std::unique_ptr<Transfer> t = std::move(c.transfer);
        if (!t->spec.localFile.empty()) {
            ReadLocalFile(*t);
            Finish(std::move(t));
            return;
        }
        const uint64_t id = t->id;
        const std::string group = t->spec.group;
        mTransfers.emplace(id, std::move(t));
        if (group.empty()) {
            Launch(*mTransfers[id]);
        } else {
            mGroups[group].waiting.push_back(id);
        }
    }

    void LaunchWaiting() {
        for (auto& [name, g] : mGroups) {
            const int limit = GroupLimit(name);
            while (!g.waiting.empty() && (limit <= 0 || g.active < limit)) {
                const uint64_t id = g.waiting.front();
                g.waiting.pop_front();
                auto it = mTransfers.find(id);
                if (it == mTransfers.end()) continue;
                ++g.active;
                Launch(*it->second);
            }
        }
    }

    void ReleaseSlot(const std::string& group) {
        if (group.empty()) return;
        auto it = mGroups.find(group);
        if (it != mGroups.end() && it->second.active > 0) --it->second.active;
    }

    static void ReadLocalFile(Transfer& t) {
        std::string path = t.spec.localFile;
        std::ifstream in(path, std::ios::binary);
        std::error_code ec;
        if (!in || std::filesystem::is_directory(path, ec)) {
            t.outcome.localFileMissing = true;
            t.outcome.message = "Cannot open file: " + path;
            return;
        }
        in.seekg(0, std::ios::end);
        const auto size = in.tellg();
        in.seekg(0, std::ios::beg);
        try {
            if (size > 0) t.outcome.body.resize(static_cast<size_t>(size));
            if (size > 0 && !in.read(reinterpret_cast<char*>(t.outcome.body.data()), size)) {
                t.outcome.localFileMissing = true;
                t.outcome.message = "Cannot read file: " + path;
                t.outcome.body.clear();
                return;
            }
        } catch (const std::bad_alloc&) {
            t.outcome.outOfMemory = true;
            t.outcome.message = "Out of memory reading file: " + path;
            t.outcome.body.clear();
            return;
        }
        t.outcome.status = 200;
        t.outcome.effectiveUrl = path;
    }

    void Launch(Transfer& t) {
        CURL* e = curl_easy_init();
        if (!e) {
            t.outcome.curlCode = CURLE_OUT_OF_MEMORY;
            t.outcome.message = curl_easy_strerror(CURLE_OUT_OF_MEMORY);
            FinishLater(t.id);
            return;
        }
        t.easy = e;
        const TransferSpec& s = t.spec;
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        curl_easy_setopt(e, CURLOPT_URL, s.url.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errbuf);
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, s.maxRedirects > 0 ? 1L : 0L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(s.maxRedirects));
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
        curl_easy_setopt(e, CURLOPT_BUFFERSIZE, s.bufferSize);
        for (const auto& line : s.headerLines) t.headers = curl_slist_append(t.headers, line.c_str());
        if (t.headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);

        const bool hasBody = s.body.has_value();
        const curl_off_t bodySize = hasBody ? static_cast<curl_off_t>(s.body->size()) : 0;
        const char* bodyData = hasBody && !s.body->empty() ? reinterpret_cast<const char*>(s.body->data()) : "";
        if (s.method == "GET" && bodySize == 0) {
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        } else if (s.method == "HEAD") {
            curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
        } else if (s.method == "POST") {
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, bodySize);
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, bodyData);
        } else {
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, s.method.c_str());
            if (bodySize > 0 || hasBody) {
                curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, bodySize);
                curl_easy_setopt(e, CURLOPT_POSTFIELDS, bodyData);
            }
        }

        if (s.headerTimeoutMs > 0) curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, s.headerTimeoutMs);
        else if (s.totalTimeoutMs > 0) curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, s.totalTimeoutMs);
        if (s.totalTimeoutMs > 0) curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, s.totalTimeoutMs);
        if (s.headerTimeoutMs > 0) t.headerDeadline = Clock::now() + std::chrono::milliseconds(s.headerTimeoutMs);

        // TLS: the installed list is the only CA source when there is one; a transfer with its
        // own certificate decision gets a fresh connection and handshake every time, so that
        // the decision is never skipped by a reused connection or a resumed session.
        t.trust = InstalledTrust();
        if (t.trust) {
            curl_blob blob{const_cast<char*>(t.trust->pem.data()), t.trust->pem.size(), CURL_BLOB_COPY};
            curl_easy_setopt(e, CURLOPT_CAINFO_BLOB, &blob);
            curl_easy_setopt(e, CURLOPT_CAINFO, nullptr);
            curl_easy_setopt(e, CURLOPT_CAPATH, nullptr);
        }
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        if (s.verifier) {
            curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, SetupSslContext);
            curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, &t);
            curl_easy_setopt(e, CURLOPT_SSL_SESSIONID_CACHE, 0L);
            curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
            curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
        }
        if (s.forbidReuse) curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
        if (s.http11Only) curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));

        if (curl_multi_add_handle(mMulti, e) != CURLM_OK) {
            t.outcome.curlCode = CURLE_FAILED_INIT;
            t.outcome.message = "the transfer could not be started";
            curl_easy_cleanup(e);
            t.easy = nullptr;
            FinishLater(t.id);
        }
    }

    // A transfer that failed before libcurl took it: completed in this same pass.
    void FinishLater(uint64_t id) { mFailedEarly.push_back(id); }

    bool Collect() {
        bool any = !mFailedEarly.empty();
        for (uint64_t id : mFailedEarly) {
            auto it = mTransfers.find(id);
            if (it == mTransfers.end()) continue;
            std::unique_ptr<Transfer> t = std::move(it->second);
            mTransfers.erase(it);
            ReleaseSlot(t->spec.group);
            Finish(std::move(t));
        }
        mFailedEarly.clear();
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(mMulti, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* raw = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
            const CURLcode code = msg->data.result;
            curl_multi_remove_handle(mMulti, msg->easy_handle);
            auto it = mTransfers.find(raw->id);
            if (it == mTransfers.end()) continue;
            std::unique_ptr<Transfer> t = std::move(it->second);
            mTransfers.erase(it);
            ReleaseSlot(t->spec.group);
            any = true;
            TransferOutcome& o = t->outcome;
            o.curlCode = code;
            if (code != CURLE_OK) {
                o.message = curl_easy_strerror(code);
                if (t->errbuf[0]) o.message += std::string(": ") + t->errbuf;
                if (code == CURLE_OPERATION_TIMEDOUT) o.timedOut = true;
                if (o.outOfMemory) o.message = "Out of memory while receiving the response.";
            }
            curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &o.status);
            char* effective = nullptr;
            if (curl_easy_getinfo(t->easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
                o.effectiveUrl = effective;
            Finish(std::move(t));
        }
        return any;
    }

    bool CheckDeadlines() {
        const auto now = Clock::now();
        std::vector<uint64_t> expired;
        for (const auto& [id, t] : mTransfers)
            if (t->easy && !t->headersDone && now >= t->headerDeadline) expired.push_back(id);
        for (uint64_t id : expired) {
            auto it = mTransfers.find(id);
            std::unique_ptr<Transfer> t = std::move(it->second);
            mTransfers.erase(it);
            curl_multi_remove_handle(mMulti, t->easy);
            ReleaseSlot(t->spec.group);
            t->outcome.curlCode = CURLE_OPERATION_TIMEDOUT;
            t->outcome.timedOut = true;
            t->outcome.message = "The operation has timed out.";
            t->outcome.body.clear();
            Finish(std::move(t));
        }
        return !expired.empty();
    }

    static void Finish(std::unique_ptr<Transfer> t) {
        TransferDone done = std::move(t->done);
        TransferOutcome outcome = std::move(t->outcome);
        t.reset();  // handle and lists go before the completion runs
        if (!done) return;
        try {
            done(outcome);
        } catch (const std::exception& e) {
            Debug::LogException(e);
        } catch (...) {
            Debug::LogError("Exception: unknown exception in a network completion");
        }
    }

    CURLM* mMulti = nullptr;
    std::thread mThread;
    std::mutex mMutex;
    bool mStop = false;
    std::vector<Command> mCommands;
    // Network thread only:
    std::map<uint64_t, std::unique_ptr<Transfer>> mTransfers;
    std::map<std::string, Group> mGroups;
    std::vector<uint64_t> mFailedEarly;
};

std::mutex gNetMutex;
Network* gNet = nullptr;
std::atomic<uint64_t> gNextId{1};

struct ExitGuard {
    ~ExitGuard() { Shutdown(); }
};

Network& Current() {
    static ExitGuard guard;
    if (!gNet) {
        gNet = new Network();
    }
    return *gNet;
}

}  // namespace

uint64_t StartTransfer(TransferSpec spec, TransferDone done) {
    auto t = std::make_unique<Transfer>();
    t->id = gNextId.fetch_add(1);
    t->spec = std::move(spec);
    t->done = std::move(done);
    const uint64_t id = t->id;
    Command c{Command::Start, id, std::move(t)};
    // A completion that starts a new transfer (a retry) posts to its own network, also while that
    // one is being shut down (then the command is dropped), and never brings up a new one.
    if (tOwnNetwork) {
        tOwnNetwork->Post(std::move(c));
        return id;
    }
    std::lock_guard lock(gNetMutex);
    Current().Post(std::move(c));
    return id;
}

void CancelTransfer(uint64_t id) {
    if (tOwnNetwork) {
        tOwnNetwork->Post(Command{Command::Cancel, id, nullptr});
        return;
    }
    std::lock_guard lock(gNetMutex);
    if (gNet) gNet->Post(Command{Command::Cancel, id, nullptr});
}

void Shutdown() {
    Network* net = nullptr;
    {
        std::lock_guard lock(gNetMutex);
        net = gNet;
        gNet = nullptr;
    }
    delete net;
}

void SetDefaultGroupLimit(int limit) {
    GroupTable& g = Groups();
    std::lock_guard lock(g.mutex);
    g.defaultLimit = limit;
}

int DefaultGroupLimit() {
    GroupTable& g = Groups();
    std::lock_guard lock(g.mutex);
    return g.defaultLimit;
}

int GroupLimit(const std::string& group) {
    GroupTable& g = Groups();
    std::lock_guard lock(g.mutex);
    auto it = g.limits.find(group);
    if (it != g.limits.end()) return it->second;
    g.limits.emplace(group, g.defaultLimit);  // a group keeps the default of its first use
    return g.defaultLimit;
}

void SetGroupLimit(const std::string& group, int limit) {
    GroupTable& g = Groups();
    std::lock_guard lock(g.mutex);
    g.limits[group] = limit;
}

}  // namespace engine::net
