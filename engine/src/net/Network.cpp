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
#include <ctime>
#include <cstring>
#include <strings.h>
#include <arpa/inet.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

#include "engine/core/Console.h"
#include "engine/net/HttpResponseHead.h"
#include "net/TrustStore.h"

namespace engine::net {
namespace {

using Clock = std::chrono::steady_clock;

// A body buffer starts this large, or at the declared length up to kTrustedLength (untouched
// pages cost no memory, and small files, most of a CDN's, are then copied only once).
constexpr size_t kFirstReserve = size_t(64) << 10;
constexpr uint64_t kTrustedLength = uint64_t(1) << 20;
// With a declared length the buffer grows to at most this many times what has arrived (and
// never past the length); without one it doubles. A large body that tells the truth is so
// copied once, early; one that lies costs address space at most, never resident memory, since
// pages are faulted in only in step with what arrives (below).
constexpr uint64_t kGrowthDeclared = 256;
// Buffers from this size on have their pages faulted in by a helper thread ahead of the
// copies, at most kPrefaultLead or as much again as has arrived beyond what has arrived.
constexpr size_t kPrefaultFrom = size_t(4) << 20;
constexpr size_t kPrefaultLead = size_t(16) << 20;
constexpr size_t kPrefaultStep = size_t(1) << 20;
// Body buffers kept for reuse: each at most kTrustedLength, all together at most this much
// (about what the allocator keeps free at the top of its heap anyway).
constexpr size_t kMaxSpareBytes = size_t(8) << 20;
// Idle connection pools kept (each holds the connections and sessions of one trust rule).
constexpr size_t kMaxIdlePools = 8;

// Faults in the pages of a body buffer on its own thread while the network thread fills it.
// It writes nothing (the kernel only maps the pages), so it may run beside the copies into the
// same buffer; where the call is not supported it does nothing.
class Prefaulter {
public:
    ~Prefaulter() { Stop(); }
    bool active() const noexcept { return mThread.joinable(); }

    void Start(uint8_t* base, size_t capacity) {
        Stop();
#ifdef MADV_POPULATE_WRITE
        mPage = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
        mBegin = (reinterpret_cast<uintptr_t>(base) + mPage - 1) & ~(mPage - 1);
        mEnd = (reinterpret_cast<uintptr_t>(base) + capacity) & ~(mPage - 1);
        if (mEnd <= mBegin) return;
#ifdef MADV_HUGEPAGE
        // A huge page is faulted in for a fraction of what its 512 small ones cost, so the helper
        // stays ahead of the copies; pages nobody touches still cost nothing.
        ::madvise(reinterpret_cast<void*>(mBegin), mEnd - mBegin, MADV_HUGEPAGE);
#endif
        mTarget = mPosted = mBegin;
        mStop = false;
        try {
            mThread = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            // No thread to spare: the copies fault the pages in themselves.
        }
#else
        (void)base;
        (void)capacity;
#endif
    }

    // Lets the helper fault pages in up to `upTo` (an address inside the buffer).
    void Advance(const uint8_t* upTo) {
        if (!active()) return;
        const uintptr_t target = std::min(mEnd, reinterpret_cast<uintptr_t>(upTo) & ~(mPage - 1));  // madvise takes whole pages
        if (target < mPosted + kPrefaultStep && target < mEnd) return;
        if (target <= mPosted) return;
        mPosted = target;
        {
            std::lock_guard lock(mMutex);
            mTarget = target;
        }
        mWake.notify_one();
    }

    void Stop() {
        if (!mThread.joinable()) return;
        {
            std::lock_guard lock(mMutex);
            mStop = true;
        }
        mWake.notify_one();
        mThread.join();
    }

private:
    void Run() {
#ifdef MADV_POPULATE_WRITE
        uintptr_t done = mBegin;
        std::unique_lock lock(mMutex);
        for (;;) {
            mWake.wait(lock, [&] { return mStop || mTarget > done; });
            if (mStop) return;
            const uintptr_t target = mTarget;
            lock.unlock();
            while (done < target && !mStop.load(std::memory_order_relaxed)) {
                const uintptr_t step = std::min<uintptr_t>(target - done, size_t(2) << 20);
                if (::madvise(reinterpret_cast<void*>(done), step, MADV_POPULATE_WRITE) != 0) return;
                done += step;
            }
            lock.lock();
        }
#endif
    }

    std::thread mThread;
    std::mutex mMutex;
    std::condition_variable mWake;
    uintptr_t mPage = 4096;
    uintptr_t mBegin = 0, mEnd = 0;
    uintptr_t mTarget = 0;  // under mMutex
    uintptr_t mPosted = 0;  // network thread only
    std::atomic<bool> mStop{false};  // set under mMutex, so that the wait sees it
};

// Body buffers the game let go of, waiting for a body of about their size. Open while a network
// runs; a buffer is taken only if it is at most a quarter larger than asked, so a body holds
// little more than it was going to reserve, and its pages were resident already.
class SpareBodies {
public:
    void Open() {
        std::lock_guard lock(mMutex);
        mOpen = true;
    }

    void Close() {
        {
            std::lock_guard lock(mMutex);
            mOpen = false;
        }
        TakeAll();  // no Put keeps a buffer from here on
    }

    // Keeps the buffer, or leaves it with the caller to free.
    void Put(std::vector<uint8_t>& body) {
        const size_t capacity = body.capacity();
        if (capacity == 0 || capacity > kTrustedLength) return;
        std::lock_guard lock(mMutex);
        if (!mOpen || mBytes + capacity > kMaxSpareBytes) return;
        body.clear();
        mBytes += capacity;
        mSpare.push_back(std::move(body));
    }

    // An empty buffer of room for `want` bytes, or none.
    std::vector<uint8_t> Take(size_t want) {
        std::lock_guard lock(mMutex);
        for (size_t i = mSpare.size(); i-- > 0;) {
            const size_t capacity = mSpare[i].capacity();
            if (capacity < want || capacity - want > want / 4) continue;
            std::vector<uint8_t> body = std::move(mSpare[i]);
            mSpare[i] = std::move(mSpare.back());
            mSpare.pop_back();
            mBytes -= capacity;
            return body;
        }
        return {};
    }

    // The caller frees them, outside the lock.
    std::vector<std::vector<uint8_t>> TakeAll() {
        std::lock_guard lock(mMutex);
        mBytes = 0;
        return std::exchange(mSpare, {});
    }

private:
    std::mutex mMutex;
    bool mOpen = false;
    size_t mBytes = 0;
    std::vector<std::vector<uint8_t>> mSpare;
};

SpareBodies& Spares() {
    static SpareBodies* spares = new SpareBodies();
    return *spares;
}

struct Transfer {
    uint64_t id = 0;
    TransferSpec spec;
    TransferDone done;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::shared_ptr<const TrustSnapshot> trust;
    std::string pool;  // the pool it draws connections from, while launched
    char errbuf[CURL_ERROR_SIZE] = {};
    TransferOutcome outcome;
    std::optional<HttpResponseHeadReader> head;
    std::optional<uint64_t> declaredLength;  // of the final response
    bool headersDone = false;                // the final response's headers are in
    Clock::time_point headerDeadline = Clock::time_point::max();
    // Stall watch: when the traffic last grew by kStallProgressBytes, and how much it was then.
    Clock::time_point progressAt;
    uint64_t progressBytes = 0;
    uint64_t received = 0;  // head and body bytes
    Prefaulter prefault;

    ~Transfer() {
        prefault.Stop();
        if (headers) curl_slist_free_all(headers);
        if (easy) curl_easy_cleanup(easy);
    }
};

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

// The default validation of a chain against the installed list: checked with the list's own
// store (libcurl's is left empty), and a chain that passed before is not checked again while
// its certificates are valid. Without a list, libcurl's store (the system's) decides.
int DefaultValidation(X509_STORE_CTX* ctx, const Transfer& t) {
    if (!t.trust) return X509_verify_cert(ctx);
    X509* leaf = X509_STORE_CTX_get0_cert(ctx);
    STACK_OF(X509)* sent = X509_STORE_CTX_get0_untrusted(ctx);
    std::string key = "tls\n";
    auto append = [&key](X509* x) {
        unsigned char* der = nullptr;
        const int len = i2d_X509(x, &der);
        if (len > 0) AppendToChainKey(key, der, static_cast<size_t>(len));
        OPENSSL_free(der);
    };
    append(leaf);
    for (int i = 0; sent && i < sk_X509_num(sent); ++i) append(sk_X509_value(sent, i));
    if (t.trust->verdicts.Find(key, std::time(nullptr))) {
        X509_STORE_CTX_set_error(ctx, X509_V_OK);
        return 1;
    }
    X509_STORE_CTX* own = X509_STORE_CTX_new();
    int ok = 0;
    if (own && X509_STORE_CTX_init(own, t.trust->store.get(), leaf, sent) == 1) {
        X509_STORE_CTX_set_default(own, "ssl_server");
        ok = X509_verify_cert(own);
        X509_STORE_CTX_set_error(ctx, ok == 1 ? X509_V_OK : X509_STORE_CTX_get_error(own));
        if (ok == 1) {
            ChainVerdicts::Verdict verdict;
            SetValidity(verdict, X509_STORE_CTX_get0_chain(own));
            t.trust->verdicts.Remember(std::move(key), std::move(verdict));
        }
    } else {
        X509_STORE_CTX_set_error(ctx, X509_V_ERR_OUT_OF_MEM);
    }
    X509_STORE_CTX_free(own);
    return ok == 1 ? 1 : 0;
}

// The certificate step of a new connection's TLS handshake: the default validation when the
// transfer's decision wants its findings (or there is no decision), then that decision.
// Returning 1 with X509_V_OK accepts the chain; libcurl still checks the host name.
int VerifyCertificateChain(X509_STORE_CTX* ctx, void* arg) {
    auto* t = static_cast<Transfer*>(arg);
    const bool wantsDefault = t->spec.verifierWantsDefaultVerdict || !t->spec.verifier;
    const int defaultOk = wantsDefault ? DefaultValidation(ctx, *t) : 1;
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
            if (t->spec.verifierWantsDefaultVerdict) {
                if (defaultOk != 1) context.sslPolicyErrors |= SslPolicyRemoteCertificateChainErrors;
                const bool nameOk = IsIpLiteral(context.host)
                                        ? X509_check_ip_asc(leaf, context.host.c_str(), 0) == 1
                                        : X509_check_host(leaf, context.host.c_str(), context.host.size(), 0, nullptr) == 1;
                if (!nameOk) context.sslPolicyErrors |= SslPolicyRemoteCertificateNameMismatch;
            }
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

// Runs for each new TLS connection (never for a reused one).
CURLcode SetupSslContext(CURL*, void* sslctx, void* userp) {
    auto* ctx = static_cast<SSL_CTX*>(sslctx);
    auto* t = static_cast<Transfer*>(userp);
    // A pooled connection outlives the transfer that judged it: no later handshake on it may
    // call back into that transfer.
    SSL_CTX_set_options(ctx, SSL_OP_NO_RENEGOTIATION);
    if (t->trust || t->spec.verifier) SSL_CTX_set_cert_verify_callback(ctx, VerifyCertificateChain, userp);
    return CURLE_OK;
}

size_t OnHeader(char* buffer, size_t size, size_t count, void* userp) {
    auto* t = static_cast<Transfer*>(userp);
    const size_t n = size * count;
    t->received += n;
    try {
        switch (t->head->Feed(std::string_view(buffer, n))) {
            case HttpResponseHeadReader::Event::InsecureRedirect:
                t->outcome.insecureRedirect = true;
                t->outcome.message = "Refused a redirect from https to http: " + t->head->location();
                return 0;
            case HttpResponseHeadReader::Event::Final:
                t->headersDone = true;
                t->outcome.headers = t->head->TakeHeaders();
                t->declaredLength = t->head->contentLength();
                // A HEAD answer, a 204 and a 304 declare a length without sending a body.
                if (t->spec.method == "HEAD" || t->head->status() == 204 || t->head->status() == 304) t->declaredLength.reset();
                if (t->declaredLength && *t->declaredLength > t->spec.maxBodyBytes) {
                    t->outcome.tooLarge = true;
                    t->outcome.message = "The response declares " + std::to_string(*t->declaredLength) +
                                         " bytes, more than the maximum of " + std::to_string(t->spec.maxBodyBytes) + ".";
                    return 0;
                }
                break;
            default: break;
        }
    } catch (const std::bad_alloc&) {
        t->outcome.outOfMemory = true;
        return 0;
    }
    return n;
}

// Makes room for `needed` bytes, growing in step with what has arrived.
void Grow(Transfer& t, size_t needed) {
    auto& body = t.outcome.body;
    if (t.declaredLength && needed > *t.declaredLength) t.declaredLength.reset();  // the length was wrong
    const uint64_t limit = t.declaredLength ? *t.declaredLength : t.spec.maxBodyBytes;
    const uint64_t factor = t.declaredLength ? kGrowthDeclared : 2;
    uint64_t want = std::max<uint64_t>(t.declaredLength ? kTrustedLength : kFirstReserve, uint64_t(body.size()) * factor);
    want = std::max<uint64_t>(std::min(want, limit), needed);
    t.prefault.Stop();
    if (body.capacity() == 0 && want <= kTrustedLength) body = Spares().Take(static_cast<size_t>(want));
    body.reserve(static_cast<size_t>(want));
    if (body.capacity() >= kPrefaultFrom) t.prefault.Start(body.data(), body.capacity());
}

size_t OnBody(char* data, size_t size, size_t count, void* userp) {
    auto* t = static_cast<Transfer*>(userp);
    const size_t n = size * count;
    t->headersDone = true;
    t->received += n;
    auto& body = t->outcome.body;
    if (body.size() + n > t->spec.maxBodyBytes) {
        t->outcome.tooLarge = true;
        t->outcome.message = "The response is larger than the maximum of " + std::to_string(t->spec.maxBodyBytes) + " bytes.";
        return 0;
    }
    try {
        if (body.size() + n > body.capacity()) Grow(*t, body.size() + n);
        // insert copies once; resize would zero the bytes first.
        body.insert(body.end(), reinterpret_cast<const uint8_t*>(data), reinterpret_cast<const uint8_t*>(data) + n);
    } catch (const std::bad_alloc&) {
        t->outcome.outOfMemory = true;
        return 0;
    }
    if (t->prefault.active()) t->prefault.Advance(body.data() + body.size() + std::max(body.size(), kPrefaultLead));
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
        // Room for the idle connections of several hosts and pools (libcurl's default scales
        // with the transfers running at the moment, which is one when they go one at a time).
        curl_multi_setopt(mMulti, CURLMOPT_MAXCONNECTS, 64L);
        Spares().Open();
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
            if (t->easy) Detach(*t);
        mTransfers.clear();
        mCommands.clear();
        while (!mPools.empty()) DropPool(mPools.begin());
        curl_multi_cleanup(mMulti);
        Spares().Close();
    }

    void Post(Command command) {
        {
            std::lock_guard lock(mMutex);
            if (mStop) return;  // shutting down: the transfer is dropped, its completion never runs
            mCommands.push_back(std::move(command));
        }
        // A completion that starts the next transfer needs no wake-up: the loop looks for
        // commands before it waits.
        if (tOwnNetwork != this) curl_multi_wakeup(mMulti);
    }

private:
    struct Group {
        int active = 0;
        std::deque<uint64_t> waiting;
    };

    // The connections and TLS sessions of one trust rule under one installed list.
    struct Pool {
        CURLSH* share = nullptr;
        int active = 0;
        bool reusable = true;
        uint64_t trustGeneration = 0;
        Clock::time_point lastUsed;
    };

    void Run() {
        tOwnNetwork = this;
        pthread_setname_np(pthread_self(), "engine-net");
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
            {
                std::lock_guard lock(mMutex);
                if (!mCommands.empty()) continue;
            }
            curl_multi_poll(mMulti, nullptr, 0, PollTimeoutMs(), nullptr);
        }
        tOwnNetwork = nullptr;
    }

    static Clock::duration StallLimit(const Transfer& t) { return std::chrono::milliseconds(t.spec.stallTimeoutMs); }

    int PollTimeoutMs() const {
        auto nearest = Clock::time_point::max();
        for (const auto& [id, t] : mTransfers) {
            if (!t->easy) continue;
            if (!t->headersDone) nearest = std::min(nearest, t->headerDeadline);
            nearest = std::min(nearest, t->progressAt + StallLimit(*t));
        }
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
                Detach(t);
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
            if (g.waiting.empty()) continue;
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

    CURLSH* AcquirePool(Transfer& t) {
        const uint64_t generation = t.trust ? t.trust->generation : 0;
        t.pool = t.spec.poolKey + '\n' + std::to_string(generation);
        auto [it, inserted] = mPools.try_emplace(t.pool);
        Pool& pool = it->second;
        // In use before the prune below, which closes only idle pools: a new one is the least
        // recently used of all, and its list may have been replaced since t.trust was read.
        ++pool.active;
        if (inserted) {
            pool.reusable = t.spec.poolReusable;
            pool.trustGeneration = generation;
            pool.share = curl_share_init();
            if (pool.share) {
                curl_share_setopt(pool.share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
                curl_share_setopt(pool.share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
            }
            PrunePools();
        }
        return pool.share;
    }

    void ReleasePool(Transfer& t) {
        auto it = mPools.find(t.pool);
        t.pool.clear();
        if (it == mPools.end()) return;
        if (--it->second.active > 0) return;
        it->second.lastUsed = Clock::now();
        if (!it->second.reusable) DropPool(it);
        PrunePools();
    }

    void DropPool(std::map<std::string, Pool>::iterator it) {
        if (it->second.share) curl_share_cleanup(it->second.share);  // closes its connections
        mPools.erase(it);
    }

    // Idle pools of a list no longer installed can never serve again; of the others, the
    // least recently used go beyond kMaxIdlePools.
    void PrunePools() {
        const auto trust = InstalledTrust();
        const uint64_t current = trust ? trust->generation : 0;
        size_t idle = 0;
        for (auto it = mPools.begin(); it != mPools.end();) {
            if (it->second.active == 0 && it->second.trustGeneration != current) {
                DropPool(it++);
                continue;
            }
            if (it->second.active == 0) ++idle;
            ++it;
        }
        while (idle > kMaxIdlePools) {
            auto oldest = mPools.end();
            for (auto it = mPools.begin(); it != mPools.end(); ++it)
                if (it->second.active == 0 && (oldest == mPools.end() || it->second.lastUsed < oldest->second.lastUsed)) oldest = it;
            DropPool(oldest);
            --idle;
        }
    }

    // Takes a launched transfer off libcurl: its handle, its connection slot, its pool.
    void Detach(Transfer& t) {
        curl_multi_remove_handle(mMulti, t.easy);
        curl_easy_cleanup(t.easy);  // before the pool: the handle holds on to the pool's share
        t.easy = nullptr;
        t.prefault.Stop();
        ReleaseSlot(t.spec.group);
        ReleasePool(t);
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
        const bool https = s.url.size() > 6 && strncasecmp(s.url.c_str(), "https:", 6) == 0;
        t.head.emplace(https, s.maxRedirects);
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        curl_easy_setopt(e, CURLOPT_URL, s.url.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        // Never down from https to http (the head reader refuses it too, naming the redirect).
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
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
        const auto now = Clock::now();
        if (s.headerTimeoutMs > 0) t.headerDeadline = now + std::chrono::milliseconds(s.headerTimeoutMs);
        t.progressAt = now;

        // TLS: the installed list (checked by VerifyCertificateChain) is the only CA source
        // when there is one. Connections and sessions come from the pool of the
        // transfer's trust rule, so the certificate decision made for a connection holds for
        // every exchange that reuses it.
        t.trust = InstalledTrust();
        if (t.trust) {
            curl_easy_setopt(e, CURLOPT_CAINFO, nullptr);
            curl_easy_setopt(e, CURLOPT_CAPATH, nullptr);
        }
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, SetupSslContext);
        curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, &t);
        if (CURLSH* share = AcquirePool(t)) curl_easy_setopt(e, CURLOPT_SHARE, share);
        // Transfers to a host whose first connection of this pool is still in its handshake
        // wait for it: then they share it (HTTP/2) or open their own resuming its TLS session,
        // rather than each paying a full handshake on this one thread.
        curl_easy_setopt(e, CURLOPT_PIPEWAIT, 1L);
        if (s.forbidReuse) curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
        if (s.http11Only) curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));

        if (curl_multi_add_handle(mMulti, e) != CURLM_OK) {
            t.outcome.curlCode = CURLE_FAILED_INIT;
            t.outcome.message = "the transfer could not be started";
            curl_easy_cleanup(e);
            t.easy = nullptr;
            ReleasePool(t);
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
            auto it = mTransfers.find(raw->id);
            if (it == mTransfers.end()) continue;
            std::unique_ptr<Transfer> t = std::move(it->second);
            mTransfers.erase(it);
            any = true;
            TransferOutcome& o = t->outcome;
            o.curlCode = code;
            curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &o.status);
            char* effective = nullptr;
            if (curl_easy_getinfo(t->easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
                o.effectiveUrl = effective;
            Detach(*t);
            if (code != CURLE_OK) {
                if (code == CURLE_OPERATION_TIMEDOUT) o.timedOut = true;
                if (o.outOfMemory) {
                    o.message = "Out of memory while receiving the response.";
                } else if (!o.tooLarge && !o.insecureRedirect) {
                    o.message = curl_easy_strerror(code);
                    if (t->errbuf[0]) o.message += std::string(": ") + t->errbuf;
                }
                DropResponse(o);
            }
            Finish(std::move(t));
        }
        return any;
    }

    // A failed exchange keeps nothing of what it had received.
    static void DropResponse(TransferOutcome& o) {
        std::vector<uint8_t>().swap(o.body);
        o.headers.clear();
    }

    // Header deadlines and stalls: less than kStallProgressBytes moved within the stall limit.
    bool CheckDeadlines() {
        const auto now = Clock::now();
        std::vector<uint64_t> expired;
        for (const auto& [id, t] : mTransfers) {
            if (!t->easy) continue;
            if (!t->headersDone && now >= t->headerDeadline) {
                expired.push_back(id);
                continue;
            }
            curl_off_t sent = 0;
            curl_easy_getinfo(t->easy, CURLINFO_SIZE_UPLOAD_T, &sent);
            const uint64_t moved = t->received + static_cast<uint64_t>(std::max<curl_off_t>(sent, 0));
            if (moved >= t->progressBytes + kStallProgressBytes) {
                t->progressAt = now;
                t->progressBytes = moved;
            } else if (now - t->progressAt >= StallLimit(*t)) {
                expired.push_back(id);
            }
        }
        for (uint64_t id : expired) {
            auto it = mTransfers.find(id);
            std::unique_ptr<Transfer> t = std::move(it->second);
            mTransfers.erase(it);
            Detach(*t);
            t->outcome.curlCode = CURLE_OPERATION_TIMEDOUT;
            t->outcome.timedOut = true;
            t->outcome.message = "The operation has timed out.";
            DropResponse(t->outcome);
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
    std::map<std::string, Pool> mPools;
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

void RecycleBody(std::vector<uint8_t> body) { Spares().Put(body); }

void ReleaseSpareBodies() { Spares().TakeAll(); }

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
