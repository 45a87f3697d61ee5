// The engine's network thread: one libcurl multi handle driven by one thread, shared by the
// class library's HTTP client and the engine's web request. Transfers are started and cancelled
// from any thread; their completion runs on the network thread (callers post it onward).
//
// Connection groups: a transfer may name a group (scheme://host:port) whose limit bounds how
// many of its transfers run at once; the others wait in order. Waiting does not count towards a
// transfer's time-outs, which start when it is handed to libcurl.
//
// Connection pools: connections and TLS sessions are kept per pool key (the transfer's trust
// rule) and per installed certificate list, so that a connection or session whose certificate
// was judged under one rule is never used under another. The certificate decision runs only
// for new connections; a reused connection or a resumed session was judged when it was made.
//
// Every transfer ends: the stall limit (less than kStallProgressBytes arriving or leaving
// within it) and the body limit bound it whatever the server does.
//
// Shutdown (called by Engine::Shutdown) cancels everything and joins the thread; no completion
// runs after it returns. A later start brings the thread up again.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/net/HttpClient.h"

namespace engine::net {

struct TransferSpec {
    std::string url;
    std::string method = "GET";
    std::vector<std::string> headerLines;  // "Name: value", or "Name:" to keep libcurl from sending it
    std::optional<std::vector<uint8_t>> body;
    long headerTimeoutMs = 0;  // connecting plus the final response's headers; 0: none
    long totalTimeoutMs = 0;   // the whole exchange; 0: none
    int maxRedirects = 50;
    bool forbidReuse = false;
    // Speak HTTP/1.1 only (no HTTP/2 through ALPN), as the class library's client does.
    bool http11Only = false;
    long stallTimeoutMs = 30000;  // must be > 0
    uint64_t maxBodyBytes = kDefaultMaxResponseBodySize;
    long bufferSize = 64 * 1024;
    std::string group;  // empty: no connection limit
    // Decides each new connection's server certificate; empty: the default validation decides.
    // Runs on the network thread.
    std::function<bool(const ServerCertificateContext&)> verifier;
    // The verifier wants the default validation's findings (sslPolicyErrors) in the context.
    bool verifierWantsDefaultVerdict = true;
    // Transfers with the same key judge certificates alike and share connections and sessions.
    std::string poolKey;
    // False: no later transfer will have this key (its pool goes when the transfer ends).
    bool poolReusable = true;
    // Non-empty: the transfer reads this local file instead of using the network.
    std::string localFile;
};

struct TransferOutcome {
    int curlCode = 0;          // CURLcode; 0 on success
    std::string message;       // the failure's text
    bool timedOut = false;
    bool certificateRefused = false;
    bool localFileMissing = false;
    bool outOfMemory = false;
    bool tooLarge = false;
    bool insecureRedirect = false;
    long status = 0;
    std::string effectiveUrl;
    HttpHeaders headers;
    std::vector<uint8_t> body;
};

using TransferDone = std::function<void(TransferOutcome&)>;

// Returns an id for CancelTransfer. `done` runs once on the network thread, unless cancelled.
uint64_t StartTransfer(TransferSpec spec, TransferDone done);
void CancelTransfer(uint64_t id);
void Shutdown();

// Hands a body buffer the game let go of back to the network thread, which fills it again for
// a later body of about its size (any thread). Freed on the main thread, a body from the
// network thread's heap arena makes both threads wait on that arena's lock. Buffers beyond the
// bound, or handed back with no network running, are freed by the caller.
void RecycleBody(std::vector<uint8_t> body);
// Frees the buffers kept for reuse (a collection request; also done by Shutdown).
void ReleaseSpareBodies();

// Below this much traffic (received and sent) within the stall limit a transfer has stalled: it
// also ends a server that drips its answer a few bytes at a time.
inline constexpr uint64_t kStallProgressBytes = 1024;

// Connection-group limits (any thread).
void SetDefaultGroupLimit(int limit);
int DefaultGroupLimit();
int GroupLimit(const std::string& group);
void SetGroupLimit(const std::string& group, int limit);

}  // namespace engine::net
