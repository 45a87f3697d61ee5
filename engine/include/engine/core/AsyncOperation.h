// An engine operation that completes in a later frame on the main thread (scene loads, asset
// loads). Callers poll isDone, await it in a routine with WaitForAsync, or subscribe to
// completed, which fires once on the main thread when the operation finishes (at once when
// subscribing to one that already has).
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace engine {

class AsyncOperation : public std::enable_shared_from_this<AsyncOperation> {
public:
    virtual ~AsyncOperation() = default;

    bool isDone() const noexcept { return mDone; }
    float progress() const noexcept { return mDone ? 1.0f : mProgress; }
    bool allowSceneActivation() const noexcept { return mAllowActivation; }
    void SetAllowSceneActivation(bool allow) noexcept { mAllowActivation = allow; }
    int priority() const noexcept { return mPriority; }
    void SetPriority(int p) noexcept { mPriority = p; }

    void OnCompleted(std::function<void(AsyncOperation&)> callback);

    // Called by the engine side that runs the operation.
    void SetProgress(float p) noexcept { mProgress = p; }
    void Complete();

private:
    bool mDone = false;
    bool mAllowActivation = true;
    float mProgress = 0;
    int mPriority = 0;
    std::vector<std::function<void(AsyncOperation&)>> mCompleted;
};

}  // namespace engine
