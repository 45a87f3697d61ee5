// The main-thread queue: any thread may post work; the player loop drains it once per frame,
// at the start of the frame, in posting order. Work posted while draining runs next frame.
#pragma once

#include <functional>

namespace engine {

class MainThread {
public:
    static void Post(std::function<void()> work);
    static bool IsMainThread() noexcept;
    // Runs what is queued now (the player loop calls this; tests may too). Main thread only.
    static void Drain();
    static size_t PendingCount();
};

}  // namespace engine
