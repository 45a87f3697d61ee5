/*
 * Serves the files under a root folder over HTTP and spoils the replies to chosen paths. Each
 * request reaches Answer, which takes the path's next fault, reads the file and builds the raw
 * bytes to send. The rules and slow-body settings are shared with the test's calls under mMutex,
 * so they can be changed while requests are being answered.
 */
#include "support/FaultServer.h"

#include <algorithm>
#include <filesystem>

#include "support/TempDir.h"

namespace testsupport {
namespace {

// The length is what the header claims, not a measurement, so a caller can announce more bytes
// than it sends.
std::string Head(int status, const char* reason, size_t length) {
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Length: " + std::to_string(length) +
           "\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
}

RawReply Raw(std::string bytes, bool reset = false) {
    RawReply r;
    r.parts.push_back(std::move(bytes));
    r.reset = reset;
    return r;
}

}  // namespace

// The handler captures this, so the object must stay at one address while the server runs.
FaultServer::FaultServer(std::string root)
    : mRoot(std::move(root)),
      mServer(std::make_unique<RawHttpServer>([this](const RawRequest& request) { return Answer(request); })) {}

// Replaces the path's standing fault but leaves faults queued by FailNext in place. A negative
// times never runs out; 0 turns the standing fault off.
void FaultServer::SetFault(const std::string& path, Fault fault, int times) {
    std::lock_guard lock(mMutex);
    Rule& rule = mRules[path];
    rule.fault = fault;
    rule.times = times;
}

void FaultServer::FailNext(const std::string& path, std::initializer_list<Fault> faults) {
    std::lock_guard lock(mMutex);
    auto& next = mRules[path].next;
    next.insert(next.end(), faults.begin(), faults.end());
}

void FaultServer::SetSlowBody(int parts, std::chrono::milliseconds gap) {
    std::lock_guard lock(mMutex);
    // At least one part, because Answer divides by this value.
    mSlowParts = std::max(1, parts);
    mSlowGap = gap;
}

void FaultServer::ClearFaults() {
    std::lock_guard lock(mMutex);
    mRules.clear();
}

std::vector<std::string> FaultServer::requests() const {
    std::vector<std::string> paths;
    for (const auto& request : mServer->requests()) paths.push_back(request.path());
    return paths;
}

size_t FaultServer::CountRequests(const std::string& path) const {
    auto all = requests();
    return static_cast<size_t>(std::count(all.begin(), all.end(), path));
}

// Queued faults go before the standing one and do not use up its count. With Stall and None queued
// and NotFound set for 1 time, four requests get a stall, a normal reply, a 404 and a normal
// reply.
FaultServer::Fault FaultServer::TakeFault(const std::string& path) {
    std::lock_guard lock(mMutex);
    auto it = mRules.find(path);
    if (it == mRules.end()) return Fault::None;
    Rule& rule = it->second;
    if (!rule.next.empty()) {
        const Fault fault = rule.next.front();
        rule.next.pop_front();
        return fault;
    }
    if (rule.times == 0) return Fault::None;
    if (rule.times > 0) --rule.times;
    return rule.fault;
}

RawReply FaultServer::Answer(const RawRequest& request) {
    const std::string path = request.path();
    const Fault fault = TakeFault(path);
    const std::filesystem::path file = std::filesystem::path(mRoot) / path.substr(path.empty() ? 0 : 1);
    std::error_code ec;
    const bool found = path.find("..") == std::string::npos && std::filesystem::is_regular_file(file, ec);
    const std::string body = found ? ReadFile(file) : std::string();
    switch (fault) {
        case Fault::Stall: {
            RawReply r;
            r.stall = true;
            return r;
        }
        case Fault::NotFound: return Raw(Head(404, "Not Found", 0));
        case Fault::ServerError: return Raw(Head(500, "Internal Server Error", 0));
        // A 10-byte file is announced as 10 bytes but only 5 are sent.
        case Fault::Truncate: return Raw(Head(200, "OK", body.size()) + body.substr(0, body.size() / 2));
        // The length stays right and only the first byte differs, so a client has to check the
        // content to notice. An empty or missing file gets one byte, since there is nothing to
        // alter.
        case Fault::WrongBytes: {
            std::string wrong = body.empty() ? std::string("x") : body;
            wrong[0] = static_cast<char>(wrong[0] ^ 0x5A);
            return Raw(Head(200, "OK", wrong.size()) + wrong);
        }
        case Fault::ResetMidBody: return Raw(Head(200, "OK", body.size()) + body.substr(0, body.size() / 2), true);
        case Fault::SlowBody: {
            RawReply r = Raw(Head(200, "OK", body.size()));
            // TakeFault has already released the mutex, so locking it again here cannot deadlock.
            std::lock_guard lock(mMutex);
            // Rounds up so the body fits in the asked number of parts: 10 bytes in 4 parts gives
            // steps of 3, sent as 3, 3, 3 and 1. The head is a part of its own before them.
            const size_t step = std::max<size_t>(1, (body.size() + mSlowParts - 1) / mSlowParts);
            for (size_t at = 0; at < body.size(); at += step) r.parts.push_back(body.substr(at, step));
            r.gap = mSlowGap;
            return r;
        }
        case Fault::None: break;
    }
    return Raw(found ? Head(200, "OK", body.size()) + body : Head(404, "Not Found", 0));
}

}  // namespace testsupport
