/*
 * Implements the awaiters that suspend a routine and the GameComponent calls that start and stop
 * one. StartCoroutine creates a shared CoroutineState, and each routine promise points to it,
 * nested ones included. A wait records in that state which handle is suspended and what it waits
 * for, using the engine's clock. EngineState owns the states through its routines list, while a
 * Coroutine handle only observes one.
 */
#include "engine/core/Coroutine.h"

#include "core/EngineState.h"
#include "engine/core/Console.h"
#include "engine/core/Exceptions.h"

namespace engine {
namespace {

detail::CoroutineState& StateOf(Routine::Handle h) {
    detail::CoroutineState* s = h.promise().state;
    // The state pointer is set by StartCoroutine or by awaiting from a routine that already has
    // one.
    if (!s) throw InvalidOperationException("a routine waited outside a routine started with StartCoroutine");
    return *s;
}

detail::CoroutineState& Suspend(Routine::Handle h, detail::WaitKind kind) {
    detail::CoroutineState& s = StateOf(h);
    internal::EngineState& st = internal::RequireState();
    // The innermost suspended routine becomes the leaf, the handle that has to be resumed rather
    // than the root.
    s.leaf = h;
    s.wait = kind;
    s.waitFrame = internal::Clock().frameCount;
    s.waitSetInEndOfFrame = st.inEndOfFramePhase;
    return s;
}

}  // namespace

std::coroutine_handle<> NestedRoutineAwaiter::await_suspend(Routine::Handle parent) {
    detail::CoroutineState& s = StateOf(parent);
    auto& p = child.handle().promise();
    // The child shares its parent's state, so a wait at any depth is recorded in the same place.
    p.state = &s;
    p.continuation = parent;
    s.leaf = child.handle();
    // Returning the child's handle makes it run at once in place of the parent.
    return child.handle();
}

void NestedRoutineAwaiter::await_resume() {
    // An exception that ended the child surfaces in the parent at its co_await.
    if (child.valid() && child.handle().promise().error) std::rethrow_exception(child.handle().promise().error);
}

void NextFrame::await_suspend(Routine::Handle h) const { Suspend(h, detail::WaitKind::NextFrame); }

void WaitForSeconds::await_suspend(Routine::Handle h) const {
    // An absolute deadline: 1.5 seconds awaited at time 10 gives 11.5. WaitForSecondsRealtime does
    // the same on the realtime clock.
    Suspend(h, detail::WaitKind::Seconds).until = internal::Clock().time + seconds;
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
    Suspend(h, detail::WaitKind::SecondsRealtime).until = internal::Clock().realtime + seconds;
}

void WaitUntil::await_suspend(Routine::Handle h) const {
    Suspend(h, detail::WaitKind::Until).condition = condition;
}

void WaitForEndOfFrame::await_suspend(Routine::Handle h) const { Suspend(h, detail::WaitKind::EndOfFrame); }

void WaitForFixedUpdate::await_suspend(Routine::Handle h) const { Suspend(h, detail::WaitKind::FixedUpdate); }

void WaitForAsync::await_suspend(Routine::Handle h) const {
    Suspend(h, detail::WaitKind::Async).operation = operation;
}

bool Coroutine::IsRunning() const {
    auto s = mState.lock();
    // An expired state counts as not running.
    return s && !s->finished;
}

Coroutine GameComponent::StartCoroutine(Routine routine) {
    if (!routine.valid()) return {};
    internal::EngineState* st = internal::State();
    auto go = sceneObject();
    // The owner is tested for null before its activity is queried.
    if (!st || IsDestroyed() || !go || !go->activeInHierarchy()) {
        Debug::LogError("Coroutine couldn't be started because the the game object '" + (go.IsSet() ? go->GetName() : GetName()) +
                        "' is inactive!");
        return {};
    }
    auto state = std::make_shared<detail::CoroutineState>();
    state->host = this;
    state->root = std::move(routine);
    // Must precede the first resume, since the routine's first wait looks the state up through its
    // promise.
    state->root.handle().promise().state = state.get();
    state->leaf = state->root.handle();
    state->waitFrame = internal::Clock().frameCount;
    st->routines.push_back(state);
    internal::ResumeRoutine(*state);
    return Coroutine(state);
}

void GameComponent::StopCoroutine(const Coroutine& routine) {
    auto s = routine.state().lock();
    // A component can stop only the routines it hosts; another's handle is ignored.
    if (s && s->host == this) internal::StopRoutine(*s);
}

void GameComponent::StopAllCoroutines() { internal::StopRoutinesOf(this); }

}  // namespace engine
