// Component singletons: a T component added to the persistent "Global" host on first use.
// GetInstance adds the component when none lives (the creation hook adopts it during the add)
// and raises engine::InvalidOperationException when the host cannot be created. A component
// placed in a scene adopts itself in its creation hook when no instance lives; a second one is
// neither adopted nor destroyed. Main thread only.
#pragma once

#include "Core/Component/ScriptBehaviour.h"
#include "Core/Singleton/Global.h"
#include "Core/Util/Log.h"
#include "engine/core/Exceptions.h"
#include "engine/core/TypeName.h"

template <class T>
class SingletonScriptBehaviour : public ScriptBehaviour {
public:
    static inline engine::Ref<T> sInstance;

    static engine::Ref<T> GetInstance() {
        if (!sInstance) {
            auto host = Global::GlobalObj();
            if (!host)
                throw engine::InvalidOperationException("cannot create " + engine::TypeFullName<T>() +
                                                        ": the \"Global\" host object could not be created");
            sInstance = host->template AddComponent<T>();
        }
        return sInstance;
    }

    static engine::Ref<T> TryGetInstance() { return sInstance; }

    static void DoDestroyInstance() {
        if (!sInstance) return;
        Log::w("Scripte Destroy");
        engine::Ref<T> old = sInstance;
        sInstance.reset();
        engine::Destroy(old);
    }

protected:
    void onAwake() override {
        ScriptBehaviour::onAwake();
        if (!sInstance) sInstance = engine::RefTo(static_cast<T*>(this));
    }

    void onDestroy() override {
        ScriptBehaviour::onDestroy();
        if (sInstance.get() == static_cast<T*>(this)) sInstance.reset();
    }
};
