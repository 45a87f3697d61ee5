#include "Core/Singleton/Global.h"

engine::Ref<engine::GameObject> Global::GlobalObj() {
    if (!sGlobalObj) {
        try {
            auto host = engine::GameObject::Create("Global");
            engine::DontDestroyOnLoad(host);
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
