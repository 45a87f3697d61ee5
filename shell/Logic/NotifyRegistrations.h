// The event-bus registrations of a launch-scene component (the launch component, the loading
// screen): each id at most once, all removed together. Main thread only.
#pragma once

#include <algorithm>
#include <vector>

#include "Core/Const/GameEvent.h"
#include "Core/Notify/NotifyMgr.h"

namespace NotifyRegistrations {

// Unless `events` holds msgId already: records it and registers callback with the bus on behalf
// of receiver (not as a script-layer registration), creating the bus when none lives.
inline void RegNotify(std::vector<GameEvent>& events, GameEvent msgId, NotifyCallback callback, const Receiver& receiver) {
    if (std::find(events.begin(), events.end(), msgId) != events.end()) return;
    events.push_back(msgId);
    NotifyMgr::GetInstance()->OnMsg(msgId, std::move(callback), receiver, false);
}

// When a bus lives (none is created for this), removes the receiver's registration of every id
// in `events`; then forgets the ids in every case.
inline void UnRegNotifies(std::vector<GameEvent>& events, const Receiver& receiver) {
    if (auto bus = NotifyMgr::TryGetInstance())
        for (GameEvent id : events) bus->UnMsg(id, receiver);
    events.clear();
}

}  // namespace NotifyRegistrations
