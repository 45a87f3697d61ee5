#include "engine/core/AsyncOperation.h"

#include "engine/core/Console.h"

namespace engine {

void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> callback) {
    if (!callback) return;
    if (mDone) {
        callback(*this);
        return;
    }
    mCompleted.push_back(std::move(callback));
}

void AsyncOperation::Complete() {
    if (mDone) return;
    mDone = true;
    mProgress = 1.0f;
    auto callbacks = std::move(mCompleted);
    mCompleted.clear();
    // Keep the operation alive while its callbacks run, even if they drop the last handle.
    auto self = weak_from_this().lock();
    for (auto& cb : callbacks) {
        try {
            cb(*this);
        } catch (const std::exception& e) {
            Debug::LogException(e);
        }
    }
}

}  // namespace engine
