// Helpers shared by the input forwarders that listen to a partner component on their own object
// (ButtonExt, ButtonExt2, DragSlider). Main thread only.
#pragma once

#include <string>

#include "Core/Util/Utils.h"
#include "engine/core/Exceptions.h"
#include "engine/core/SceneObject.h"

namespace Forwarder {

// The partner on the forwarder's object. Without one the forwarder's first-frame hook fails
// with NullReferenceException (the engine writes it to the console) and nothing is forwarded.
template <class Partner>
engine::Ref<Partner> RequirePartner(const engine::Component& forwarder, const char* forwarderName,
                                    const char* partnerName) {
    auto partner = forwarder.GetComponent<Partner>();
    if (!partner)
        throw engine::NullReferenceException(std::string(forwarderName) + " needs a " + partnerName +
                                             " on the same object");
    return partner;
}

// Utils::SetActiveSafe on the forwarder's own object.
inline void SetActiveSafe(const engine::Component& forwarder, bool active) {
    Utils::SetActiveSafe(forwarder.sceneObject(), active);
}

}  // namespace Forwarder
