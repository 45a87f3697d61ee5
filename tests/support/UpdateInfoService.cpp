/*
 * Answers a POST to /update_info with a status, reason and JSON body that the test can change
 * between requests, and anything else with 404. The setters and Answer, which runs on the server's
 * worker threads, share one mutex, so a reply never mixes an old status with a new body.
 */
#include "support/UpdateInfoService.h"

namespace testsupport {

UpdateInfoService::UpdateInfoService()
    : mServer(std::make_unique<RawHttpServer>([this](const RawRequest& request) { return Answer(request); })) {}

void UpdateInfoService::Reply(std::string body) {
    std::lock_guard lock(mMutex);
    mStatus = 200;
    mReason = "OK";
    mBody = std::move(body);
}

void UpdateInfoService::Status(int code, std::string reason) {
    std::lock_guard lock(mMutex);
    mStatus = code;
    mReason = std::move(reason);
    mBody.clear();
}

void UpdateInfoService::Delay(std::chrono::milliseconds delay) {
    std::lock_guard lock(mMutex);
    mDelay = delay;
}

RawReply UpdateInfoService::Answer(const RawRequest& request) {
    std::lock_guard lock(mMutex);
    RawReply reply = request.method() == "POST" && request.path() == "/update_info"
                         ? RawReply::Text(mStatus, mReason, mBody, "Content-Type: application/json\r\n")
                         : RawReply::Text(404, "Not Found", "");
    // Applies to the 404 too. The wait itself happens in the server's worker, after this lock is
    // released.
    if (mDelay.count() > 0) {
        // An empty first part, then the gap: the answer leaves after the delay.
        reply.parts.insert(reply.parts.begin(), std::string());
        reply.gap = mDelay;
    }
    return reply;
}

}  // namespace testsupport
