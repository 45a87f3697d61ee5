// Resumable routines: C++20 coroutines returning engine::Routine, started on a host component
// with GameComponent::StartCoroutine and stepped by the engine once per frame on the main thread.
//
//   engine::Routine Blink(engine::Ref<Lamp> lamp) {   // parameters by value, no captures
//       co_await engine::WaitForSeconds{0.5f};
//       co_await engine::NextFrame{};
//       co_await Other(lamp);                           // nested routine, run to its end
//   }
//
// A Routine does nothing until it is started (or awaited by a running routine): its body then
// runs synchronously up to its first wait. Waits resume in the routine phase of a later frame
// (after the per-frame step), except WaitForEndOfFrame (end of the current frame) and
// WaitForFixedUpdate (after the next fixed step). Stopping a routine, or destroying or
// deactivating its host, destroys its frames: locals are released and it never resumes.
// An exception that leaves a routine ends it and is written to the console as an error; an
// exception inside a nested routine is raised again at the parent's co_await.
//
// g++ 12 destroys lambda and aggregate temporaries that appear inside a co_await expression
// twice. The wait types therefore have constructors (they are not aggregates), and WaitUntil
// refuses a temporary lambda that owns anything: name the condition first.
//   auto ready = [flag] { return *flag; };
//   co_await engine::WaitUntil(ready);
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

class AsyncOperation;
class GameComponent;

namespace detail {
struct CoroutineState;
}

class Routine {
public:
    struct promise_type {
        detail::CoroutineState* state = nullptr;
        std::coroutine_handle<> continuation;
        std::exception_ptr error;

        Routine get_return_object() noexcept { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto next = h.promise().continuation;
                return next ? next : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() noexcept = default;
    explicit Routine(Handle h) noexcept : mHandle(h) {}
    Routine(Routine&& other) noexcept : mHandle(std::exchange(other.mHandle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            mHandle = std::exchange(other.mHandle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool valid() const noexcept { return static_cast<bool>(mHandle); }
    bool done() const noexcept { return mHandle && mHandle.done(); }
    Handle handle() const noexcept { return mHandle; }
    void Reset() noexcept {
        if (mHandle) {
            mHandle.destroy();
            mHandle = {};
        }
    }

private:
    Handle mHandle;
};

// co_await on a routine runs it as a nested routine of the awaiting one.
struct NestedRoutineAwaiter {
    explicit NestedRoutineAwaiter(Routine&& r) noexcept : child(std::move(r)) {}
    Routine child;
    bool await_ready() const noexcept { return !child.valid() || child.done(); }
    std::coroutine_handle<> await_suspend(Routine::Handle parent);
    void await_resume();
};
inline NestedRoutineAwaiter operator co_await(Routine&& routine) noexcept { return NestedRoutineAwaiter(std::move(routine)); }

// The wait objects. Each is awaited from inside a routine only.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Seconds of scaled game time; does not advance while the time scale is 0.
struct WaitForSeconds {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Seconds of unscaled time.
struct WaitForSecondsRealtime {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Checked once per frame from the next frame on; resumes in the first frame it returns true.
struct WaitUntil {
    template <class F>
    explicit WaitUntil(F& named) : condition(named) {}
    template <class F>
        requires(!std::is_lvalue_reference_v<F>)
    explicit WaitUntil(F&& temporary) : condition(std::move(temporary)) {
        static_assert(std::is_trivially_destructible_v<std::remove_cvref_t<F>>,
                      "a temporary condition that owns values is destroyed twice by g++ 12 inside co_await: "
                      "store it in a named variable and pass that");
    }
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitForFixedUpdate {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resumes in the routine phase of the first later frame in which the operation is done.
struct WaitForAsync {
    explicit WaitForAsync(std::shared_ptr<AsyncOperation> op) noexcept : operation(std::move(op)) {}
    std::shared_ptr<AsyncOperation> operation;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// The handle StartCoroutine gives back; tests false once the routine has ended or was stopped.
class Coroutine {
public:
    Coroutine() = default;
    explicit Coroutine(std::weak_ptr<detail::CoroutineState> state) : mState(std::move(state)) {}
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }
    const std::weak_ptr<detail::CoroutineState>& state() const { return mState; }

private:
    std::weak_ptr<detail::CoroutineState> mState;
};

}  // namespace engine
