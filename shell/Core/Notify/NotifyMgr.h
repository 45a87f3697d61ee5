// The framework's event bus, a component singleton on the "Global" host. Listeners register a
// callback per GameEvent id on behalf of a receiver; senders queue a message with an argument
// array from any thread, and the bus delivers the queued messages in the engine's fixed step on
// the main thread, calling each id's listeners from the last registered to the first.
//
// Threads: SendMsg may be called from any thread (it appends under the queue lock; the bus must
// have been created on the main thread first, as GetInstance adds a component). Registration,
// removal, the immediate send, the dispatch and the destroy hook belong to the main thread and
// take no lock. No callback runs under the queue lock.
//
// Dispatch (each fixed step): the queue is moved into the batch under the lock; then, for each
// message in send order, its listeners are called by index from the end of the live list, so a
// listener may remove itself or register others while it runs (a registration added during the
// walk is not called for the current message). Messages sent during dispatch wait for the next
// fixed step. The batch runs inside one guard: a listener that throws has the line
// "notify e=<stack trace> error=<message>" written at error level, and the rest of the batch is
// dropped; messages queued meanwhile are not affected. The trace is the one the engine's
// exception kinds record where they are made, else that of the guard.
#pragma once

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "Core/Const/GameEvent.h"
#include "Core/Notify/EnumComparerGameEvent.h"
#include "Core/Notify/EventMsg.h"
#include "Core/Notify/Listener.h"
#include "Core/Notify/Receiver.h"
#include "Core/Singleton/SingletonScriptBehaviour.h"
#include "engine/core/Args.h"

class NotifyMgr : public SingletonScriptBehaviour<NotifyMgr> {
public:
    NotifyMgr();

    // Registers listener for msgId on behalf of receiver. A registration of msgId with the same
    // receiver (reference identity) makes the call a no-op, whatever the callback.
    void OnMsg(GameEvent msgId, NotifyCallback listener, Receiver receiver, bool isLua = false);
    // A script-layer registration (isLua), appended without the duplicate test.
    void OnLuaMsg(GameEvent msgId, NotifyCallback listener, Receiver receiver);
    // Removes the most recent registration of msgId whose receiver is this very receiver; at most
    // one per call. An id or receiver without a registration does nothing.
    void UnMsg(GameEvent msgId, const Receiver& receiver);
    // As UnMsg, but a script-layer registration matches when its stored receiver's own equality
    // test accepts the given one.
    void UnLuaMsg(GameEvent msgId, const Receiver& receiver);

    // Queues the message for the next fixed step. Any thread.
    void SendMsg(GameEvent msgId, engine::Args args = {});
    // Calls the id's listeners now, on the caller's thread, last registered first; no queue, no
    // lock and no guard: an exception reaches the sender and the remaining listeners are skipped.
    void SendMsgImmediateRun(GameEvent msgId, const engine::Args& args = {});

    void InitData() {}

    // Registrations of the id (diagnostics and tests).
    size_t ListenerCount(GameEvent msgId) const;

protected:
    void onDestroy() override;
    void FixedUpdate() override;

private:
    using ListenerMap =
        std::unordered_map<GameEvent, std::vector<Listener>, EnumComparerGameEvent, EnumComparerGameEvent>;

    void Remove(GameEvent msgId, const Receiver& receiver, bool byLuaEquality);
    // Clears a registration's callback and receiver; a callback that a walk may be running is
    // kept in mRetired until the outermost walk ends.
    void Retire(Listener& listener);
    void CallListeners(GameEvent msgId, const engine::Args& args);

    std::mutex mEventLock;                   // guards mEventLst only
    std::vector<EventMsg> mEventLst;         // queued since the last dispatch, in send order
    std::vector<EventMsg> mProgressEventLst; // the batch being dispatched
    ListenerMap mEventDict;                  // registrations per id, in registration order
    // Bumped when mEventDict is emptied, so that a walk in progress stops touching its list.
    uint64_t mDictGeneration = 0;
    int mWalkDepth = 0;  // listener walks in progress (immediate sends nest inside dispatch)
    std::vector<std::unique_ptr<const NotifyCallback>> mRetired;
};
