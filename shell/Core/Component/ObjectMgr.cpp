#include "Core/Component/ObjectMgr.h"

#include "Core/Const/GameEvent.h"
#include "Core/Notify/NotifyMgr.h"
#include "Core/Util/Log.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Time.h"

void ObjectMgr::onAwake() {
    Log::d("ObjectMgr onAwake");
    sInstance = engine::RefTo(this);
    engine::KeepAcrossSceneLoads(sceneObject());
}

void ObjectMgr::onDestroy() {
    Log::d("ObjectMgr onDestroy");
    // Only our own record: an earlier instance destroyed late must not clear its successor.
    if (sInstance.get() == this) sInstance.reset();
}

void ObjectMgr::AddEvent(std::shared_ptr<TimerEvent> ev) {
    if (!ev) throw engine::ArgumentNullException("ev");
    mAddLst.push_back(std::move(ev));
}

void ObjectMgr::RemoveEvent(std::shared_ptr<TimerEvent> ev) {
    if (!ev) throw engine::ArgumentNullException("ev");
    mRemoveLst.push_back(std::move(ev));
}

void ObjectMgr::AddSystemRequest(std::shared_ptr<PumpedRequest> request) {
    if (!request) throw engine::ArgumentNullException("request");
    mRequestLst.push_back(std::move(request));
}

void ObjectMgr::Update() {
    ApplyPendingTimers();
    TickTimers();
    PumpRequests();
}

void ObjectMgr::ApplyPendingTimers() {
    if (!mRemoveLst.empty()) {
        // Taken out of the member list while it is applied: dropping a removed timer may destroy
        // its callback, whose captures may add or remove timers again.
        std::vector<std::shared_ptr<TimerEvent>> removing;
        removing.swap(mRemoveLst);
        for (const auto& ev : removing) {
            auto it = mEventDict.find(ev.get());
            if (it == mEventDict.end()) continue;  // not running
            const size_t slot = it->second;
            mEventDict.erase(it);
            if (slot + 1 != mRunning.size()) {
                mRunning[slot] = std::move(mRunning.back());
                mEventDict[mRunning[slot].get()] = slot;
            }
            mRunning.pop_back();
        }
        removing.clear();
        if (mRemoveLst.empty()) mRemoveLst.swap(removing);  // keep the list's room
    }
    if (!mAddLst.empty()) {
        for (auto& ev : mAddLst) {
            if (mEventDict.try_emplace(ev.get(), mRunning.size()).second) mRunning.push_back(std::move(ev));
        }
        mAddLst.clear();
    }
}

namespace {

// Holds a firing timer's callback while it runs, so that the callback may replace or clear its
// own mCallBack without destroying the function that is executing. Meanwhile the field holds a
// placeholder that does nothing; whatever the callback put in its place (a new callback, or
// nothing) wins, and an untouched field gets its callback back, also when the callback throws.
class FiringCallback {
public:
    explicit FiringCallback(TimerEvent& ev) : mEv(ev), mFn(std::move(ev.mCallBack)) { ev.mCallBack = Placeholder{}; }
    ~FiringCallback() {
        if (mEv.mCallBack.target<Placeholder>()) mEv.mCallBack = std::move(mFn);
    }
    FiringCallback(const FiringCallback&) = delete;
    FiringCallback& operator=(const FiringCallback&) = delete;
    void operator()() const { mFn(); }

private:
    struct Placeholder {
        void operator()() const {}
    };
    TimerEvent& mEv;
    std::function<void()> mFn;
};

}  // namespace

void ObjectMgr::TickTimers() {
    if (mRunning.empty()) return;
    const float dt = engine::Time::deltaTime();
    // Callbacks only touch the pending lists, so mRunning stays as it is during the walk.
    for (size_t i = 0, n = mRunning.size(); i < n; ++i) {
        TimerEvent& ev = *mRunning[i];
        ev.mCurTime += dt;
        if (ev.mCurTime >= ev.mInterval) {
            ev.mCurTime = 0;
            if (!ev.mCallBack) throw engine::NullReferenceException("TimerEvent.mCallBack is not set");
            FiringCallback fire(ev);
            fire();
        }
    }
}

void ObjectMgr::PumpRequests() {
    // From the last registered down: a request registered by a callback lands above the walk
    // and waits for the next frame.
    for (size_t i = mRequestLst.size(); i-- > 0;) {
        if (!mRequestLst[i]->Result()) continue;
        std::shared_ptr<PumpedRequest> request = std::move(mRequestLst[i]);
        mRequestLst.erase(mRequestLst.begin() + static_cast<std::ptrdiff_t>(i));
        engine::Debug::Log("判断消息收到了");
        request->SendCallBack();
    }
}

void ObjectMgr::OnApplicationPause(bool paused) {
    NotifyMgr::GetInstance()->SendMsg(GameEvent::ApplicationPause, {paused});
}

void ObjectMgr::OnApplicationFocus(bool focused) {
    const engine::RuntimePlatform platform = engine::Application::platform();
    if (platform != engine::RuntimePlatform::WindowsPlayer && platform != engine::RuntimePlatform::WindowsEditor)
        return;
    NotifyMgr::GetInstance()->SendMsg(GameEvent::ApplicationFocus, {focused});
}
