/*
 * Builds the shared host on demand and drops it on request.
 */
#include "Core/Singleton/Global.h"

engine::Ref<engine::SceneObject> Global::GlobalObj() {
    if (!sGlobalObj) {
        try {
            auto host = engine::SceneObject::Create("Global");
            engine::KeepAcrossSceneLoads(host);
            // Stored last, so a throw from either call above leaves the field untouched.
            sGlobalObj = host;
        } catch (...) {
            // Dropped on purpose: callers see the null host.
        }
    }
    return sGlobalObj;
}

void Global::DestroyInstance() {
    if (sGlobalObj) engine::Destroy(sGlobalObj);
    sGlobalObj.reset();
}
