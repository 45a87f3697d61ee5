/*
 * Delivers named messages with a string argument to the components of a scene object. Send posts
 * the work through MainThread, finds the object by name and calls SendMessage on it.
 */
#include "engine/core/EngineMessages.h"

#include <memory>
#include <vector>

#include "core/PlayerLoop.h"
#include "engine/core/Console.h"
#include "engine/core/MainThread.h"
#include "engine/core/SceneObject.h"

namespace engine {

bool SceneObject::SendMessage(std::string_view method, const std::string& argument) {
    // A receiver may add or destroy components; the ones present now get the message.
    const std::vector<std::shared_ptr<Component>> components = mComponents;
    bool handled = false;
    for (const auto& c : components) {
        // An earlier receiver in this loop may have destroyed this one; the copied list still
        // keeps its memory alive.
        if (c->IsDestroyed()) continue;
        auto* receiver = dynamic_cast<MessageReceiver*>(c.get());
        if (!receiver) continue;
        bool took = true;  // one that throws did take the message
        PlayerLoop::Guarded([&] { took = receiver->ReceiveMessage(method, argument); });
        // Delivery does not stop at the first taker; one is enough to avoid the warning.
        handled = handled || took;
    }
    if (!handled) Debug::LogWarning("SendMessage " + std::string(method) + " has no receiver!");
    return handled;
}

void EngineMessages::Send(std::string objectName, std::string method, std::string argument) {
    MainThread::Post([name = std::move(objectName), method = std::move(method), argument = std::move(argument)] {
        // Looked up when the callback runs, so the object need not exist yet when Send is called.
        Ref<SceneObject> target = SceneObject::Find(name);
        if (!target) {
            Debug::LogWarning("SendMessage: object " + name + " not found!");
            return;
        }
        target->SendMessage(method, argument);
    });
}

}  // namespace engine
