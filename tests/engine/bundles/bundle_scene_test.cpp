/*
 * Checks that SceneManager can load a scene path stored in a bundle, through the builder named
 * beside it, if the bundle is loaded when the request is made. The fixture registers that builder
 * and counts its runs. A load is requested first and carried out by a later Frame, so the tests
 * check the count on both sides of it. Unloading the bundle between the two does not cancel the
 * load.
 */
#include <gtest/gtest.h>

#include "engine/bundles/AssetBundle.h"
#include "engine/bundles/AssetBundleBuilder.h"
#include "engine/core/Console.h"
#include "engine/core/SceneObject.h"
#include "engine/core/SceneManager.h"
#include "support/EngineTest.h"

namespace {

using engine::AssetBundle;
using engine::SceneManager;

constexpr const char* kPath = "Assets/Scenes/Battle.scene";

class BundleSceneTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SceneManager::RegisterScene("BattleBuilder", [this] {
            ++builds;
            engine::SceneObject::Create("BattleRoot");
        });
    }
    engine::Ref<AssetBundle> SceneBundle() {
        engine::AssetBundleBuilder b("scenes/battle.ab");
        b.AddScene(kPath, "BattleBuilder");
        return AssetBundle::LoadFromMemory(b.Build());
    }
    int builds = 0;
};

}  // namespace

TEST_F(BundleSceneTest, ScenePathLoadsThroughItsBuilderOnlyWhileTheBundleIsLoaded) {
    {
        engine::ScopedConsoleCapture capture;
        SceneManager::LoadScene(kPath);
        EXPECT_EQ(capture.Count(engine::LogType::Error), 1u);
    }
    EXPECT_FALSE(SceneManager::HasScene(kPath));

    auto bundle = SceneBundle();
    ASSERT_TRUE(bundle);
    EXPECT_TRUE(SceneManager::HasScene(kPath));
    // Belongs to the scene being replaced; its handle turning null shows that the load cleared the
    // old objects.
    auto old = engine::SceneObject::Create("Old");
    SceneManager::LoadScene(kPath);
    EXPECT_EQ(builds, 0);  // takes effect at the start of the next frame
    bundle->Unload(false);  // after the request: the load goes on
    Frame();
    EXPECT_EQ(builds, 1);
    EXPECT_FALSE(old);
    EXPECT_TRUE(engine::SceneObject::Find("BattleRoot"));
    // The name is the last part of the path without its extension.
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Battle");
    EXPECT_EQ(SceneManager::GetActiveScene().path, kPath);

    engine::ScopedConsoleCapture capture;
    SceneManager::LoadScene(kPath);  // unloaded now
    EXPECT_EQ(capture.Count(engine::LogType::Error), 1u);
}

TEST_F(BundleSceneTest, AsyncLoadWaitsForActivationAndCompletesAtTheStartOfAFrame) {
    auto bundle = SceneBundle();
    auto op = SceneManager::LoadSceneAsync(bundle->GetAllScenePaths()[0]);
    ASSERT_TRUE(op);
    // Holding activation back must keep the operation open however many frames pass; three are
    // tried, after the bundle is gone.
    op->SetAllowSceneActivation(false);
    bundle->Unload(false);
    Frames(3);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(builds, 0);
    op->SetAllowSceneActivation(true);
    Frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(builds, 1);
}

TEST_F(BundleSceneTest, ReferenceToAnUnregisteredBuilderIsAnUnknownScene) {
    engine::AssetBundleBuilder b("scenes/lost.ab");
    b.AddScene("Assets/Scenes/Lost.scene", "NoSuchBuilder");
    // Nothing is registered under NoSuchBuilder, yet that shows only at the scene request, as a
    // null operation and one error.
    auto bundle = AssetBundle::LoadFromMemory(b.Build());
    engine::ScopedConsoleCapture capture;
    EXPECT_EQ(SceneManager::LoadSceneAsync("Assets/Scenes/Lost.scene"), nullptr);
    EXPECT_EQ(capture.Count(engine::LogType::Error), 1u);
    bundle->Unload(true);
}
