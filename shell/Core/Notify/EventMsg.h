// A queued event-bus message: the id and the argument array handed unchanged to every listener.
// Built by NotifyMgr::SendMsg on the sender's thread, read by the dispatch on the main thread.
#pragma once

#include "Core/Const/GameEvent.h"
#include "engine/core/Args.h"

class EventMsg {
public:
    EventMsg(GameEvent msgId, engine::Args args) : mMsgId(msgId), mArgs(std::move(args)) {}

    GameEvent mMsgId;
    engine::Args mArgs;
};
