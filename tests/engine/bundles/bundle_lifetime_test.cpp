/*
 * Covers how long a bundle and the objects loaded from it live: through Unload, without any
 * handle, across an engine restart and while an asynchronous load is pending. The tests load a
 * small two-asset bundle from memory and then look at handles, which test as null once their
 * object is destroyed although they still lead to it. Asynchronous requests are completed by a
 * Frame, so callbacks and coroutines are set up before that call.
 */
#include <gtest/gtest.h>

#include "engine/bundles/AssetBundle.h"
#include "engine/bundles/AssetBundleBuilder.h"
#include "engine/bundles/Assets.h"
#include "engine/core/Console.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/MainThread.h"
#include "engine/bundles/MediaAssets.h"
#include "engine/core/Time.h"
#include "support/EngineTest.h"

namespace {

using engine::AssetBundle;
using engine::AssetBundleBuilder;

engine::Ref<AssetBundle> TwoAssetBundle(const std::string& name = "life.ab") {
    AssetBundleBuilder b(name);
    b.AddTextAsset("Assets/a.txt", "a").AddSprite("Assets/s.png", 1, 1, {0});
    return AssetBundle::LoadFromMemory(b.Build());
}

// Compares by identity, because the handle of an unloaded bundle equals null and an ordinary
// comparison could not tell which bundle it was.
bool IsLoaded(const engine::Ref<AssetBundle>& bundle) {
    for (const auto& b : AssetBundle::GetAllLoadedAssetBundles())
        if (engine::SameObject(b, bundle)) return true;
    return false;
}

class AssetBundleLifetimeTest : public testsupport::EngineTest {};

// A bare component, needed only as the owner that runs a coroutine.
class Host : public engine::GameComponent {};

// Both pointers are taken by value: the coroutine keeps its own copies, which must last past the
// suspension at co_await, when the caller has moved on.
engine::Routine AwaitRequest(std::shared_ptr<engine::AssetBundleRequest> request, std::shared_ptr<int> resumedAt) {
    co_await engine::WaitForAsync(request);
    *resumedAt = static_cast<int>(engine::Time::frameCount());
}

}  // namespace

TEST_F(AssetBundleLifetimeTest, UnloadTrueDestroysLoadedObjectsAndFalseKeepsThem) {
    for (bool destroyObjects : {true, false}) {
        auto bundle = TwoAssetBundle();
        ASSERT_TRUE(bundle);
        auto text = bundle->LoadAsset<engine::TextAsset>("Assets/a.txt");
        ASSERT_TRUE(text);
        EXPECT_TRUE(IsLoaded(bundle));

        bundle->Unload(destroyObjects);
        EXPECT_FALSE(bundle);  // the bundle itself tests as destroyed either way
        EXPECT_TRUE(bundle == nullptr);
        EXPECT_FALSE(IsLoaded(bundle));
        EXPECT_EQ(static_cast<bool>(text), !destroyObjects);
        EXPECT_EQ(text->text(), "a");  // fields stay readable through the handle
        EXPECT_THROW(bundle->LoadAsset("Assets/a.txt"), engine::MissingReferenceException);
        EXPECT_THROW(bundle->Unload(true), engine::MissingReferenceException);
    }
}

TEST_F(AssetBundleLifetimeTest, BundlesStayLoadedWithoutHandlesAndShutdownUnloadsThem) {
    TwoAssetBundle("kept.ab");  // the handle is dropped at once
    // No handle is left, so the bundle has to be found again by name in the engine's list.
    engine::Ref<AssetBundle> found;
    for (const auto& b : AssetBundle::GetAllLoadedAssetBundles())
        if (b->GetName() == "kept.ab") found = b;
    ASSERT_TRUE(found);
    auto sprite = found->LoadAsset<engine::Sprite>("Assets/s.png");
    Restart();
    EXPECT_FALSE(found);
    EXPECT_FALSE(sprite);
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST_F(AssetBundleLifetimeTest, AsyncLoadCompletesOnTheMainThreadInALaterFrame) {
    auto bundle = TwoAssetBundle();
    auto request = bundle->LoadAssetAsync<engine::TextAsset>("Assets/a.txt");
    // The name exists but holds a text, so this request must still finish, with no asset.
    auto wrongType = bundle->LoadAssetAsync<engine::AudioClip>("Assets/a.txt");
    auto untyped = bundle->LoadAssetAsync("Assets/s.png");
    int completions = 0;
    request->OnCompleted([&](engine::AsyncOperation& op) {
        EXPECT_TRUE(engine::MainThread::IsMainThread());
        EXPECT_TRUE(static_cast<engine::AssetBundleRequest&>(op).asset());
        ++completions;
    });
    EXPECT_FALSE(request->isDone());
    EXPECT_FALSE(request->asset());

    auto go = engine::SceneObject::Create("host");
    auto host = go->AddComponent<Host>();
    // Starts at 0, so that 1, the number of the first frame, proves that the coroutine resumed.
    auto resumedAt = std::make_shared<int>(0);
    host->StartCoroutine(AwaitRequest(request, resumedAt));

    Frame();
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(*resumedAt, 1);  // resumed in the frame that completed it
    EXPECT_TRUE(engine::SameObject(request->asset(), bundle->LoadAsset("Assets/a.txt")));
    EXPECT_TRUE(wrongType->isDone());
    EXPECT_FALSE(wrongType->asset());
    EXPECT_TRUE(engine::DynamicRefCast<engine::Sprite>(untyped->asset()));
    bundle->Unload(true);
}

TEST_F(AssetBundleLifetimeTest, AsyncLoadOfABundleUnloadedBeforeCompletionGivesNoAsset) {
    auto bundle = TwoAssetBundle();
    auto request = bundle->LoadAssetAsync("Assets/a.txt");
    // Even the unload that keeps loaded objects leaves nothing to deliver, since the text had not
    // been loaded when the bundle went.
    bundle->Unload(false);
    Frame();
    EXPECT_TRUE(request->isDone());
    EXPECT_FALSE(request->asset().IsSet());
}
