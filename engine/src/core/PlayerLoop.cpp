/*
 * Runs the frame and the lifecycle callbacks of components. Step advances the clock, handles
 * posted work, scene loads and starts, then runs the callback lists with coroutine resumes between
 * them and carries out queued destroys last. The lists hold raw pointers, so destroyed objects are
 * kept in a graveyard that Step empties at the end of the frame, and list entries are nulled, not
 * erased, while a pass may be running. Component callbacks go through Guarded, so an exception in
 * one is logged and the frame goes on.
 */
#include "core/PlayerLoop.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/MainThread.h"
#include "engine/core/Time.h"

namespace engine {

using internal::RequireState;
using internal::State;

// ---- lifecycle ----

void PlayerLoop::Awaken(const std::shared_ptr<Component>& c) {
    if (c->mAwakened) return;
    // Set before the call, so Awake runs once even if it throws or leads back here.
    c->mAwakened = true;
    if (auto* mb = dynamic_cast<GameComponent*>(c.get())) Guarded([&] { mb->Awake(); });
}

void PlayerLoop::Enable(const std::shared_ptr<Component>& c) {
    auto* b = dynamic_cast<Behaviour*>(c.get());
    if (!b || b->mActiveAndEnabled || c->IsDestroyed()) return;
    b->mActiveAndEnabled = true;
    if (auto* mb = dynamic_cast<GameComponent*>(b)) {
        Guarded([&] { mb->OnEnable(); });
        // OnEnable may have disabled the component again, so the flag is read once more.
        // mStartQueued keeps a disable and a new enable before RunStarts from queueing the same
        // component twice.
        if (!mb->mStarted && !mb->mStartQueued && mb->mActiveAndEnabled) {
            mb->mStartQueued = true;
            internal::QueueStart(std::static_pointer_cast<GameComponent>(c));
        }
    }
}

void PlayerLoop::Disable(Component& c) {
    auto* b = dynamic_cast<Behaviour*>(&c);
    if (!b || !b->mActiveAndEnabled) return;
    b->mActiveAndEnabled = false;
    if (auto* mb = dynamic_cast<GameComponent*>(b)) Guarded([&] { mb->OnDisable(); });
}

void PlayerLoop::RunDestroyHooks(Component& c) {
    if (c.mDestroyHooksRan) return;
    // Set first, so a hook that asks for the same destroy again does not run the hooks twice.
    c.mDestroyHooksRan = true;
    // Disable, unlike Enable, does not test IsDestroyed, so OnDisable still reaches a component
    // that is already marked. It comes before OnDestroy.
    Disable(c);
    if (auto* mb = dynamic_cast<GameComponent*>(&c)) {
        mb->StopAllCoroutines();
        internal::UnregisterBehaviour(mb);
        // A component that was never awakened gets no OnDestroy.
        if (c.mAwakened) Guarded([&] { mb->OnDestroy(); });
    }
}

void PlayerLoop::MarkTree(SceneObject& go) {
    ObjectAccess::Mark(go);
    for (const auto& c : go.mComponents) ObjectAccess::Mark(*c);
    for (const auto& child : go.mChildren) MarkTree(*child);
}

namespace {
void Bury(const std::shared_ptr<Object>& obj) {
    // The extra reference keeps the memory alive for callers further up the stack that still use
    // raw pointers to the object, such as RunList during a callback.
    if (auto* st = State()) st->graveyard.push_back(obj);
}
}  // namespace

void PlayerLoop::DestroyNow(const std::shared_ptr<Object>& obj) {
    if (!obj) return;
    // Each object's destroy is carried out once; later requests are no-ops.
    static thread_local std::vector<const Object*> inProgress;
    // A hook may destroy the very object whose destroy is running; the nested call ends here.
    if (std::find(inProgress.begin(), inProgress.end(), obj.get()) != inProgress.end()) return;
    inProgress.push_back(obj.get());
    struct Pop {
        // Runs on each way out. Nested destroys finish in reverse order, so the last entry is this
        // call's own.
        ~Pop() { inProgress.pop_back(); }
    } pop;
    Bury(obj);

    if (auto go = std::dynamic_pointer_cast<SceneObject>(obj)) {
        if (go->mTransform == nullptr) return;  // already carried out
        MarkTree(*go);
        // Copied, because a hook may destroy a sibling component, which erases it from mComponents
        // during the loop.
        auto components = go->mComponents;
        for (const auto& c : components) RunDestroyHooks(*c);
        // Copied as well: each child erases itself from mChildren through its parent link.
        auto children = go->mChildren;
        for (const auto& child : children) DestroyNow(child);
        if (auto parent = go->mParent.lock()) {
            auto& siblings = parent->mChildren;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), go), siblings.end());
        } else if (auto* scene = internal::FindScene(go->mScene)) {
            scene->roots.erase(std::remove(scene->roots.begin(), scene->roots.end(), go), scene->roots.end());
        }
        // Buried before the list gives up its references, since this may be the last owner.
        for (const auto& c : go->mComponents) Bury(c);
        go->mComponents.clear();
        go->mChildren.clear();
        // The null transform is what marks this destroy as carried out for later calls.
        go->mTransform.reset();
        return;
    }
    if (auto c = std::dynamic_pointer_cast<Component>(obj)) {
        ObjectAccess::Mark(*c);
        RunDestroyHooks(*c);
        if (auto go = c->mSceneObject.lock()) {
            auto& list = go->mComponents;
            list.erase(std::remove(list.begin(), list.end(), c), list.end());
        }
        return;
    }
    ObjectAccess::Mark(*obj);
}

// ---- per-frame lists ----

void PlayerLoop::Register(GameComponent* mb) {
    internal::EngineState* st = State();
    if (!st) return;
    // A component joins all three lists whether or not it uses the callbacks; RunList drops it
    // from a list once the matching mHookUnused bit is set. mSlot remembers the index, so
    // Unregister needs no search.
    for (int i = 0; i < 3; ++i) {
        auto& list = st->lists[i].items;
        mb->mSlot[i] = static_cast<int32_t>(list.size());
        list.push_back(mb);
    }
}

void PlayerLoop::Unregister(GameComponent* mb) {
    internal::EngineState* st = State();
    if (!st) return;
    for (int i = 0; i < 3; ++i) {
        int32_t& slot = mb->mSlot[i];
        // The entry is touched only if it still holds this component. Nulling it leaves the
        // indices of a running pass intact, and dirty asks RunList to close the gap later. The
        // slot of -1 makes a second call harmless.
        if (slot >= 0 && static_cast<size_t>(slot) < st->lists[i].items.size() && st->lists[i].items[slot] == mb) {
            st->lists[i].items[slot] = nullptr;
            st->lists[i].dirty = true;
        }
        slot = -1;
    }
}

namespace internal {

void RegisterBehaviour(GameComponent* mb) { PlayerLoop::Register(mb); }
void UnregisterBehaviour(GameComponent* mb) { PlayerLoop::Unregister(mb); }

void QueueStart(const std::shared_ptr<GameComponent>& mb) {
    if (EngineState* st = State()) st->pendingStart.push_back(mb);
}

}  // namespace internal

void PlayerLoop::RunList(int which) {
    internal::EngineState& st = RequireState();
    internal::FrameList& list = st.lists[which];
    const uint8_t bit = which == 0 ? GameComponent::kUpdateBit
                        : which == 1 ? GameComponent::kFixedUpdateBit
                                     : GameComponent::kLateUpdateBit;
    const size_t count = list.items.size();  // components added during the pass wait for the next one
    for (size_t i = 0; i < count; ++i) {
        // Read through the index each time, because a callback may register components and make
        // the vector reallocate.
        GameComponent* mb = list.items[i];
        if (!mb || !mb->mStarted || !mb->mActiveAndEnabled || mb->IsDestroyed()) continue;
        Guarded([&] {
            if (which == 0)
                mb->Update();
            else if (which == 1)
                mb->FixedUpdate();
            else
                mb->LateUpdate();
        });
        // The entry may have been removed (and the memory kept by the graveyard) meanwhile.
        if (list.items[i] == mb && (mb->mHookUnused & bit)) {
            // The component leaves this list only; its slots in the other two stay as they are.
            list.items[i] = nullptr;
            mb->mSlot[which] = -1;
            list.dirty = true;
        }
    }
    // Closing gaps waits until the pass is over. Order is kept and slots are renewed: in [A, null,
    // B], B moves from slot 2 to 1. With a stale slot, Unregister would miss the entry and leave a
    // dangling pointer.
    if (list.dirty) {
        size_t out = 0;
        for (size_t i = 0; i < list.items.size(); ++i) {
            if (GameComponent* mb = list.items[i]) {
                mb->mSlot[which] = static_cast<int32_t>(out);
                list.items[out++] = mb;
            }
        }
        list.items.resize(out);
        list.dirty = false;
    }
}

void PlayerLoop::RunStarts() {
    internal::EngineState& st = RequireState();
    // Start may enable more components, which queue themselves in pendingStart; the loop goes
    // round until none are left, so they start within the same call.
    while (!st.pendingStart.empty()) {
        auto batch = std::move(st.pendingStart);
        st.pendingStart.clear();
        for (const auto& mb : batch) {
            // Cleared before the tests, so a component skipped here for being disabled can be
            // queued again by a later Enable.
            mb->mStartQueued = false;
            if (mb->IsDestroyed() || mb->mStarted || !mb->mActiveAndEnabled) continue;
            mb->mStarted = true;
            Guarded([&] { mb->Start(); });
        }
    }
}

// ---- routines ----

namespace {

// Drops what the routine holds, its coroutine included, so it must not run while that coroutine is
// executing; StopRoutine and ResumeRoutine take care of this through running and stopRequested.
void FinishRoutine(detail::CoroutineState& s) {
    s.finished = true;
    s.wait = detail::WaitKind::None;
    s.condition = nullptr;
    s.operation.reset();
    s.root.Reset();
}

// Each resume point in the frame serves its own kinds of wait: fixed steps take FixedUpdate, the
// end of the frame takes EndOfFrame, and the pass after Update takes the rest.
bool Due(const detail::CoroutineState& s, bool endOfFrame, bool fixedUpdate) {
    using detail::WaitKind;
    const auto& clock = internal::Clock();
    if (fixedUpdate) return s.wait == WaitKind::FixedUpdate;
    if (endOfFrame) {
        if (s.wait != WaitKind::EndOfFrame) return false;
        // A wait begun earlier in this frame is due at its end. One begun inside the end-of-frame
        // phase has to wait for the next frame.
        return s.waitFrame < clock.frameCount || !s.waitSetInEndOfFrame;
    }
    // A wait set in this frame is not due before the next one, so even a wait of zero seconds
    // takes a frame.
    if (s.waitFrame >= clock.frameCount) return false;
    switch (s.wait) {
        case WaitKind::NextFrame: return true;
        case WaitKind::Seconds: return clock.time >= s.until;
        case WaitKind::SecondsRealtime: return clock.realtime >= s.until;
        case WaitKind::Until: {
            bool ready = false;
            // If the condition throws, the error is logged, ready stays false and the condition is
            // asked again in the next frame. A missing condition counts as met.
            PlayerLoop::Guarded([&] { ready = !s.condition || s.condition(); });
            return ready;
        }
        case WaitKind::Async: return !s.operation || s.operation->isDone();
        default: return false;
    }
}

}  // namespace

namespace internal {

void ResumeRoutine(detail::CoroutineState& s) {
    if (s.finished || !s.leaf) return;
    // The old wait is cleared before resuming, so that a new one set while the coroutine runs is
    // not wiped out.
    s.wait = detail::WaitKind::None;
    s.condition = nullptr;
    s.operation.reset();
    s.running = true;
    auto leaf = s.leaf;
    leaf.resume();
    s.running = false;
    if (s.root.done()) {
        // Copied out first, because FinishRoutine resets the root that holds the promise.
        std::exception_ptr error = s.root.handle().promise().error;
        FinishRoutine(s);
        if (error) Debug::LogException(error);
    } else if (s.stopRequested) {
        FinishRoutine(s);
    }
}

void StopRoutine(detail::CoroutineState& s) {
    if (s.finished) return;
    if (s.running) {
        s.stopRequested = true;  // the running frame is destroyed once it suspends
        return;
    }
    FinishRoutine(s);
}

void StopRoutinesOf(GameComponent* host) {
    EngineState* st = State();
    if (!st) return;
    // Indexed, because destroying a frame may start or stop other routines.
    for (size_t i = 0; i < st->routines.size(); ++i) {
        auto s = st->routines[i];
        if (s->host == host && !s->finished) StopRoutine(*s);
    }
}

}  // namespace internal

void PlayerLoop::ResumeDue(bool endOfFrame, bool fixedUpdate) {
    internal::EngineState& st = RequireState();
    st.inEndOfFramePhase = endOfFrame;
    // Routines added during the pass lie beyond count and wait for a later one. The second bound
    // in the loop covers a list that has become shorter.
    const size_t count = st.routines.size();
    for (size_t i = 0; i < count && i < st.routines.size(); ++i) {
        // An owning copy keeps the state alive if resuming it changes the list.
        auto s = st.routines[i];
        if (s->finished || s->running) continue;
        if (Due(*s, endOfFrame, fixedUpdate)) internal::ResumeRoutine(*s);
    }
    st.inEndOfFramePhase = false;
    auto& r = st.routines;
    r.erase(std::remove_if(r.begin(), r.end(), [](const auto& s) { return s->finished; }), r.end());
}

// ---- the frame ----

void PlayerLoop::Step(float unscaledDt) {
    internal::EngineState& st = RequireState();
    if (st.inFrame) throw InvalidOperationException("Engine::Step called from inside a frame");
    // Written as a negation so that NaN becomes 0 as well as negative values.
    if (!(unscaledDt >= 0)) unscaledDt = 0;
    st.inFrame = true;
    auto& clock = internal::Clock();
    clock.frameCount += 1;
    clock.unscaledDeltaTime = unscaledDt;
    clock.deltaTime = unscaledDt * clock.timeScale;
    clock.time += clock.deltaTime;
    clock.unscaledTime += unscaledDt;
    clock.realtime += unscaledDt;

    MainThread::Drain();
    internal::ProcessSceneLoads();
    RunStarts();

    // Scaled time is saved up and spent in whole steps: with a step of 0.02, a frame of 0.05 runs
    // two and carries 0.01 over. The 1e-7 keeps a tiny rounding error from putting off a step that
    // is due.
    clock.fixedAccumulator += clock.deltaTime;
    int steps = 0;
    const double fixed = clock.fixedDeltaTime;
    while (fixed > 0 && clock.fixedAccumulator + 1e-7 >= fixed && steps < clock.maxFixedSteps) {
        clock.inFixedStep = true;
        RunList(1);
        ResumeDue(false, true);
        clock.inFixedStep = false;
        clock.fixedAccumulator -= fixed;
        ++steps;
    }
    if (clock.fixedAccumulator + 1e-7 >= fixed) clock.fixedAccumulator = std::fmod(clock.fixedAccumulator, fixed);
    // That tolerance lets a step run slightly early, which can leave the remainder just below
    // zero.
    if (clock.fixedAccumulator < 0) clock.fixedAccumulator = 0;

    // Fixed-step callbacks and routines may have enabled components; these get their Start before
    // the Update pass.
    RunStarts();
    RunList(0);
    ResumeDue(false, false);
    RunList(2);
    ResumeDue(true, false);

    // Destroy hooks may queue further destroys, so batches are taken until the list stays empty.
    while (!st.pendingDestroy.empty()) {
        auto batch = std::move(st.pendingDestroy);
        st.pendingDestroy.clear();
        for (const auto& obj : batch) DestroyNow(obj);
    }
    // The passes are over and no callback of this frame is still on the stack, so the memory can
    // go.
    st.graveyard.clear();
    st.inFrame = false;
}

void PlayerLoop::ForEachBehaviour(const std::function<void(GameComponent&)>& fn) {
    internal::EngineState& st = RequireState();
    // Collecting owning pointers first lets fn create, destroy or move objects without disturbing
    // the walk. Components destroyed meanwhile are skipped below; disabled ones are still called
    // if they have been awakened.
    std::vector<std::shared_ptr<GameComponent>> all;
    std::function<void(const std::shared_ptr<SceneObject>&)> collect = [&](const std::shared_ptr<SceneObject>& go) {
        if (go->IsDestroyed()) return;
        for (const auto& c : go->mComponents)
            if (auto mb = std::dynamic_pointer_cast<GameComponent>(c)) all.push_back(mb);
        for (const auto& child : go->mChildren) collect(child);
    };
    for (const auto& scene : st.scenes)
        for (const auto& root : scene->roots) collect(root);
    for (const auto& root : st.persistentScene->roots) collect(root);
    for (const auto& mb : all)
        if (!mb->IsDestroyed() && mb->mAwakened) fn(*mb);
}

void PlayerLoop::SendPause(bool paused) {
    ForEachBehaviour([&](GameComponent& mb) { Guarded([&] { mb.OnApplicationPause(paused); }); });
}

void PlayerLoop::SendFocus(bool focused) {
    ForEachBehaviour([&](GameComponent& mb) { Guarded([&] { mb.OnApplicationFocus(focused); }); });
}

void PlayerLoop::SendQuit() {
    ForEachBehaviour([&](GameComponent& mb) { Guarded([&] { mb.OnApplicationQuit(); }); });
}

void PlayerLoop::DestroyEverything() {
    internal::EngineState& st = RequireState();
    // A copy, since DestroyNow erases each root from its scene's own list.
    std::vector<std::shared_ptr<SceneObject>> roots;
    for (const auto& scene : st.scenes) roots.insert(roots.end(), scene->roots.begin(), scene->roots.end());
    roots.insert(roots.end(), st.persistentScene->roots.begin(), st.persistentScene->roots.end());
    for (const auto& go : roots) {
        MarkTree(*go);
        DestroyNow(go);
    }
    for (const auto& obj : st.pendingDestroy) DestroyNow(obj);
    st.pendingDestroy.clear();
    for (size_t i = 0; i < st.routines.size(); ++i) {
        auto s = st.routines[i];
        internal::StopRoutine(*s);
    }
    st.routines.clear();
    st.pendingStart.clear();
    st.graveyard.clear();
}

}  // namespace engine
