// The framework's callback-style asset-loader interface: the game logic loads assets and scenes
// by bundle name ("UI/Main") and location (the asset's name in the bundle) and gets every result
// through a callback. InternalAssetBundleImp implements it over the bundle cache. Main thread only.
//
// C++ has no virtual templates, so the two generic loads (LoadAssetSync<TObject>,
// LoadAssetAsync<TObject>) are templates here that hand the requested type and a type-erased
// callback to the protected virtual operations of their slots; the conversion rules are kept:
// the synchronous form raises engine::InvalidCastException when the asset found is not a
// TObject, the asynchronous form passes none instead. Virtual operations in slot order:
//   0 Initialize, 1 LoadAssetSyncOf (LoadAssetSync<TObject>), 2 LoadAssetSync by type value,
//   3 LoadSceneSync, 4 LoadAssetAsyncOf (LoadAssetAsync<TObject>), 5 LoadAssetAsync by type
//   value, 6 LoadSceneAsync, 7 UnloadBundle, 8 UnloadAllBundles, 9 Dump.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Exceptions.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Type.h"

namespace KQFramework {

class IAssets {
public:
    using ObjectCallback = std::function<void(engine::Ref<engine::Object>)>;

    virtual ~IAssets() = default;

    // Slot 1, typed: the asset, loaded without regard to type, converted to TObject.
    template <class TObject>
    void LoadAssetSync(const std::string& bundle, const std::string& location,
                       std::function<void(engine::Ref<TObject>)> finishFunc) {
        ObjectCallback erased;
        if (finishFunc)
            erased = [finishFunc](engine::Ref<engine::Object> asset) {
                if (asset.IsSet() && !engine::DynamicRefCast<TObject>(asset).IsSet())
                    throw engine::InvalidCastException("Specified cast is not valid.");
                finishFunc(engine::DynamicRefCast<TObject>(asset));
            };
        LoadAssetSyncOf(bundle, location, engine::Type::Of<TObject>(), erased);
    }

    // Slot 4, typed: the request's asset as TObject, none when it is of another type.
    template <class TObject>
    void LoadAssetAsync(const std::string& bundle, const std::string& location,
                        std::function<void(engine::Ref<TObject>)> finishFunc) {
        ObjectCallback erased;
        if (finishFunc)
            erased = [finishFunc](engine::Ref<engine::Object> asset) { finishFunc(engine::DynamicRefCast<TObject>(asset)); };
        LoadAssetAsyncOf(bundle, location, engine::Type::Of<TObject>(), erased);
    }

    // The virtual operations, declared in slot order.
    virtual void Initialize(std::function<void()> finishFunc) = 0;

protected:
    virtual void LoadAssetSyncOf(const std::string& bundle, const std::string& location, const engine::Type& type,
                                 ObjectCallback finishFunc) = 0;

public:
    virtual void LoadAssetSync(const std::string& bundle, const std::string& location, const engine::Type& type,
                               ObjectCallback finishFunc) = 0;
    virtual void LoadSceneSync(const std::string& bundle, const std::string& location,
                               engine::LoadSceneMode sceneMode, std::function<void()> finishFunc) = 0;

protected:
    virtual void LoadAssetAsyncOf(const std::string& bundle, const std::string& location, const engine::Type& type,
                                  ObjectCallback finishFunc) = 0;

public:
    virtual void LoadAssetAsync(const std::string& bundle, const std::string& location, const engine::Type& type,
                                ObjectCallback finishFunc) = 0;
    virtual void LoadSceneAsync(const std::string& bundle, const std::string& location,
                                engine::LoadSceneMode sceneMode, std::function<void()> finishFunc) = 0;
    virtual void UnloadBundle(const std::string& name) = 0;
    virtual void UnloadAllBundles() = 0;
    virtual std::string Dump() = 0;
};

}  // namespace KQFramework
