// Engine messages: a method name and a text, delivered to a scene object. Native plugins answer
// a component this way, knowing only the name of the component's object.
//
// EngineMessages::Send may be called from any thread. The message waits in the main-thread queue
// and is delivered at the start of the next frame (step 2 of Engine::Step, before that frame's
// Starts and fixed steps), in sending order: to the first active object that has the name at
// that moment (SceneObject::Find), through SceneObject::SendMessage. A name that no object has is
// one console warning and nothing else. Messages still queued when the engine shuts down are
// dropped.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// Implemented by components that take engine messages.
class MessageReceiver {
public:
    virtual ~MessageReceiver() = default;
    // Runs the method named `method` with the argument and returns true; returns false when this
    // component has no method of that name. Called on the main thread.
    virtual bool ReceiveMessage(std::string_view method, const std::string& argument) = 0;
};

class EngineMessages {
public:
    static void Send(std::string objectName, std::string method, std::string argument);
};

}  // namespace engine
