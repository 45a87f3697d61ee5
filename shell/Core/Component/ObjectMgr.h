// The framework's main-loop component. One instance sits in the launch scene and survives every
// later scene load. Each frame it applies pending timer removals, then pending additions, ticks
// the running timers with the frame's scaled delta, and hands finished system requests to their
// callbacks, newest first. It turns the engine's pause and focus callbacks into event-bus
// messages (focus only on the Windows player and editor) and hosts the resumable routines of
// other parts of the framework (ObjectMgr::GetInstance()->StartCoroutine(...)), so they live as
// long as the main loop does.
//
// Everything here is main-thread only and takes no lock. The one datum that crosses threads is a
// registered request's completion flag (see PumpedRequest.h).
//
// Timer changes go through two pending lists, so a timer callback may add or remove timers (its
// own included); the change takes effect at the next frame step. The frame step has no
// exception guard: a throwing timer callback or request callback ends the step (the engine
// reports it) and the rest is handled at the next frame.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/Component/PumpedRequest.h"
#include "Core/Component/ScriptBehaviour.h"
#include "Core/Component/TimerEvent.h"
#include "engine/core/SceneObject.h"
#include "engine/bundles/Material.h"

class ObjectMgr : public ScriptBehaviour {
public:
    // The live main-loop component, or null. A second ObjectMgr (the launch scene loaded again)
    // takes over; the earlier one keeps running its own timers and requests.
    static inline engine::Ref<ObjectMgr> sInstance;
    static engine::Ref<ObjectMgr> GetInstance() { return sInstance; }

    // Set by the scene: the parent under which removed display objects are parked.
    engine::Ref<engine::Transform> mResTrans;
    // Set by the scene; not read by the framework, offered to the game logic.
    engine::Ref<engine::Material> mBlurMaterial;

    // The timer starts running at the next frame step (an already running one keeps its
    // accumulated time). A null timer is an ArgumentNullException.
    void AddEvent(std::shared_ptr<TimerEvent> ev);
    // The timer stops at the next frame step. Removals are applied before additions, so a timer
    // added and removed before the same step ends up running. A null timer is an
    // ArgumentNullException.
    void RemoveEvent(std::shared_ptr<TimerEvent> ev);
    // Registers a request before its exchange starts; it stays listed until the first frame step
    // that finds its flag set. A null request is an ArgumentNullException.
    void AddSystemRequest(std::shared_ptr<PumpedRequest> request);

    // The one-time activity report (ObjectMgrActivity.cpp): posts an "activity" event report
    // unless the stored setting "Activity" exists; a reply {"code":1000} stores it. Each call
    // before that sends one report. Called by the game logic, never by the shell.
    void sendActivityEvent();
    // The reply check of the activity report: a JSON object whose "code" is the integer 1000.
    static bool IsActivityReplyAccepted(const std::string& content);

    size_t RunningTimerCount() const noexcept { return mRunning.size(); }
    size_t PendingRequestCount() const noexcept { return mRequestLst.size(); }

protected:
    void onAwake() override;
    void onStart() override {}
    void onDestroy() override;

    void Update() override;
    // ApplicationPause (272) with the pause flag, queued on the event bus.
    void OnApplicationPause(bool paused) override;
    // ApplicationFocus (273) with the focus flag, on the Windows player and editor only.
    void OnApplicationFocus(bool focused) override;

private:
    void ApplyPendingTimers();
    void TickTimers();
    void PumpRequests();

    // The running timers, densely stored for the per-frame walk, and their identity index
    // (timer -> slot in mRunning). Tick order is not defined, so removal swaps with the last.
    std::vector<std::shared_ptr<TimerEvent>> mRunning;
    std::unordered_map<const TimerEvent*, size_t> mEventDict;
    std::vector<std::shared_ptr<TimerEvent>> mRemoveLst;
    std::vector<std::shared_ptr<TimerEvent>> mAddLst;
    std::vector<std::shared_ptr<PumpedRequest>> mRequestLst;
};
