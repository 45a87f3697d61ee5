#include "Core/Notify/NotifyMgr.h"

#include <exception>
#include <string>

#include "Core/Util/Log.h"
#include "engine/core/Console.h"
#include "engine/core/Exceptions.h"

namespace {
constexpr size_t kInitialQueueRoom = 64;
}

NotifyMgr::NotifyMgr() {
    mEventLst.reserve(kInitialQueueRoom);
    mProgressEventLst.reserve(kInitialQueueRoom);
}

void NotifyMgr::OnMsg(GameEvent msgId, NotifyCallback listener, Receiver receiver, bool isLua) {
    std::vector<Listener>& list = mEventDict[msgId];
    for (const Listener& l : list)
        if (l.receiver.Is(receiver)) return;
    list.emplace_back(std::move(receiver), std::move(listener), isLua);
}

void NotifyMgr::OnLuaMsg(GameEvent msgId, NotifyCallback listener, Receiver receiver) {
    mEventDict[msgId].emplace_back(std::move(receiver), std::move(listener), true);
}

void NotifyMgr::UnMsg(GameEvent msgId, const Receiver& receiver) { Remove(msgId, receiver, false); }

void NotifyMgr::UnLuaMsg(GameEvent msgId, const Receiver& receiver) { Remove(msgId, receiver, true); }

void NotifyMgr::Remove(GameEvent msgId, const Receiver& receiver, bool byLuaEquality) {
    auto it = mEventDict.find(msgId);
    if (it == mEventDict.end()) return;
    std::vector<Listener>& list = it->second;
    for (size_t i = list.size(); i-- > 0;) {
        Listener& l = list[i];
        const bool match = (byLuaEquality && l.isLua) ? l.receiver.Equals(receiver) : l.receiver.Is(receiver);
        if (!match) continue;
        // Out of the list before its callback and receiver are let go: their destructors may
        // call back into the bus.
        Listener removed = std::move(l);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        Retire(removed);
        return;  // an emptied list stays in the map
    }
}

void NotifyMgr::Retire(Listener& listener) {
    if (mWalkDepth > 0 && listener.action)
        mRetired.push_back(std::move(listener.action));
    else
        listener.action.reset();
    listener.receiver = Receiver();
}

void NotifyMgr::SendMsg(GameEvent msgId, engine::Args args) {
    std::lock_guard lock(mEventLock);
    mEventLst.emplace_back(msgId, std::move(args));
}

void NotifyMgr::SendMsgImmediateRun(GameEvent msgId, const engine::Args& args) { CallListeners(msgId, args); }

size_t NotifyMgr::ListenerCount(GameEvent msgId) const {
    auto it = mEventDict.find(msgId);
    return it == mEventDict.end() ? 0 : it->second.size();
}

void NotifyMgr::CallListeners(GameEvent msgId, const engine::Args& args) {
    auto it = mEventDict.find(msgId);
    if (it == mEventDict.end()) return;
    struct Walk {
        NotifyMgr& bus;
        explicit Walk(NotifyMgr& b) : bus(b) { ++bus.mWalkDepth; }
        ~Walk() {
            if (--bus.mWalkDepth > 0) return;
            // Released outside the list: a callback's destructor may call back into the bus.
            std::vector<std::unique_ptr<const NotifyCallback>> retired;
            retired.swap(bus.mRetired);
        }
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;
    } walk(*this);
    // Map elements keep their address until the map is emptied (the generation tells).
    std::vector<Listener>& list = it->second;
    const uint64_t generation = mDictGeneration;
    for (size_t i = list.size(); i-- > 0;) {
        // Listeners removed during the walk can leave the index past the live list.
        if (i >= list.size()) continue;
        const NotifyCallback& action = *list[i].action;  // stays alive while the walk runs
        action(args);
        if (generation != mDictGeneration) return;
    }
}

void NotifyMgr::FixedUpdate() {
    {
        // The batch is emptied at the end of every dispatch, so moving the queue into it is a swap
        // of the two reused lists.
        std::lock_guard lock(mEventLock);
        mProgressEventLst.swap(mEventLst);
    }
    try {
        for (size_t m = 0; m < mProgressEventLst.size(); ++m) {
            const EventMsg& msg = mProgressEventLst[m];
            CallListeners(msg.mMsgId, msg.mArgs);
        }
    } catch (const std::exception& e) {
        // The engine's kinds carry the trace of the place that made them; others get this one.
        const auto* made = dynamic_cast<const engine::Exception*>(&e);
        std::string trace = made ? made->StackTrace() : std::string();
        if (trace.empty()) trace = engine::CurrentStackTrace();
        engine::Debug::LogError("notify e=" + trace + " error=" + e.what());
    } catch (...) {
        engine::Debug::LogError("notify e=" + engine::CurrentStackTrace() + " error=unknown exception");
    }
    mProgressEventLst.clear();
}

void NotifyMgr::onDestroy() {
    Log::d("NotifyMgr onDestroy");
    // The map is emptied first, so that callbacks and receivers whose destructors call back into
    // the bus find it consistent.
    ListenerMap old;
    old.swap(mEventDict);
    ++mDictGeneration;
    for (auto& [id, list] : old)
        for (Listener& l : list) Retire(l);
    SingletonScriptBehaviour<NotifyMgr>::onDestroy();
}
