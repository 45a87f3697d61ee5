// A CDN stand-in for what nginx will not do on demand: serves the files of a folder by GET on
// 127.0.0.1 at an ephemeral port (a RawHttpServer), with faults set per path for the next
// requests of that path: a stall (the connection held open, nothing sent), a body cut short
// (the full Content-Length announced, half the body sent, the connection closed), wrong bytes
// (the body with its first byte changed), a 404 or a 500, a connection reset in the middle of
// the body, or a slow body (the whole body, in pieces some time apart). Paths without a fault
// get the file (200) or 404. Every request is recorded. Any thread may set faults or read the
// record. Stopped by the destructor.
#pragma once

#include <chrono>
#include <deque>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/LoopbackHttpServer.h"

namespace testsupport {

class FaultServer {
public:
    enum class Fault { None, Stall, Truncate, WrongBytes, NotFound, ServerError, ResetMidBody, SlowBody };

    explicit FaultServer(std::string root);

    // The next `times` requests of `path` ("/a/b.ab") get `fault`; -1 for all of them.
    void SetFault(const std::string& path, Fault fault, int times = -1);
    // The next requests of `path` get `faults`, one each in this order, before what SetFault set.
    void FailNext(const std::string& path, std::initializer_list<Fault> faults);
    // A slow body comes in `parts` pieces, `gap` apart, after the headers.
    void SetSlowBody(int parts, std::chrono::milliseconds gap);
    void ClearFaults();

    int port() const { return mServer->port(); }
    std::string url(const std::string& path = "/") const { return mServer->url(path); }
    // The paths requested so far, in arrival order.
    std::vector<std::string> requests() const;
    size_t CountRequests(const std::string& path) const;
    // Connections open now (a stalled one stays open until the client hangs up).
    int activeConnections() const { return mServer->activeConnections(); }

private:
    struct Rule {
        std::deque<Fault> next;  // FailNext's, first
        Fault fault = Fault::None;
        int times = 0;
    };
    RawReply Answer(const RawRequest& request);
    Fault TakeFault(const std::string& path);

    std::string mRoot;
    std::mutex mMutex;
    std::map<std::string, Rule> mRules;
    int mSlowParts = 4;
    std::chrono::milliseconds mSlowGap{300};
    std::unique_ptr<RawHttpServer> mServer;  // last: it stops before the rules go
};

}  // namespace testsupport
