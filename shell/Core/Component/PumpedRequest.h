// What ObjectMgr's request pump needs of a registered request: a completion flag and a callback.
// WWWSystemRequest derives from it. The request registers itself with
// ObjectMgr::AddSystemRequest before its exchange starts; once its response record is final it
// sets mResult (SetResult, a release store, possibly on another thread); the next frame step
// of ObjectMgr reads the flag with acquire order, takes the request out of its list and calls
// SendCallBack once, on the main thread.
#pragma once

#include <atomic>

class PumpedRequest {
public:
    virtual ~PumpedRequest() = default;
    PumpedRequest(const PumpedRequest&) = delete;
    PumpedRequest& operator=(const PumpedRequest&) = delete;

    // True once the response record is complete; pairs with SetResult.
    bool Result() const noexcept { return mResult.load(std::memory_order_acquire); }
    // Publishes the response record written before it.
    void SetResult() noexcept { mResult.store(true, std::memory_order_release); }

    // Invokes the request's callback with its response record, when a callback is set. Called
    // once per request, on the main thread.
    virtual void SendCallBack() = 0;

    std::atomic<bool> mResult{false};

protected:
    PumpedRequest() = default;
};
