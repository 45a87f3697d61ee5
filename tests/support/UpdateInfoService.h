// The update-info service of one test: answers POST /update_info on 127.0.0.1 at an ephemeral
// port with whatever the test set last (a JSON reply, an error status, a raw body that is no
// JSON, optionally after a delay), and records every request it got. Started by the constructor,
// stopped by the destructor. Any thread may change the answer or read the record.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/LoopbackHttpServer.h"

namespace testsupport {

class UpdateInfoService {
public:
    UpdateInfoService();

    // 200 with this body (JSON or not).
    void Reply(std::string body);
    // An error status with an empty body.
    void Status(int code, std::string reason);
    // Waits this long before answering.
    void Delay(std::chrono::milliseconds delay);

    // "http://127.0.0.1:port/update_info".
    std::string url() const { return mServer->url("/update_info"); }
    std::vector<RawRequest> requests() const { return mServer->requests(); }
    size_t requestCount() const { return requests().size(); }

private:
    RawReply Answer(const RawRequest& request);

    mutable std::mutex mMutex;
    int mStatus = 200;
    std::string mReason = "OK";
    std::string mBody = "{}";
    std::chrono::milliseconds mDelay{0};
    std::unique_ptr<RawHttpServer> mServer;
};

}  // namespace testsupport
