// One event-bus registration: the receiver that identifies it, the callback and the script-layer
// flag. The callback lives on the heap, so its address survives the growth of its list, and the
// bus keeps a removed one until the walk that may be running it is over. Main thread only.
//
// A callback that can outlive its component captures an engine::Ref handle to it (never a bare
// `this`) and checks it: a registration left behind by a destroyed component then stays a safe
// call.
#pragma once

#include <functional>
#include <memory>

#include "Core/Notify/Receiver.h"
#include "engine/core/Args.h"

using NotifyCallback = std::function<void(const engine::Args&)>;

class Listener {
public:
    Listener(Receiver receiver_, NotifyCallback action_, bool isLua_ = false)
        : receiver(std::move(receiver_)),
          action(std::make_unique<const NotifyCallback>(std::move(action_))),
          isLua(isLua_) {}

    Receiver receiver;
    std::unique_ptr<const NotifyCallback> action;
    // Registered from the script layer: matched on UnLuaMsg by the receiver's own equality test.
    bool isLua;
};
