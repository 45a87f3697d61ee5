/*
 * Checks what survives a scene change by asking SceneManager for loads and stepping frames. The
 * fixture registers two small scenes before each test, and a requested load takes effect in a
 * later frame, so each expected change is looked for after a Frame call. Lookups by name and Refs
 * taken before a load together show which objects were destroyed, kept or never made.
 */
#include <gtest/gtest.h>

#include "engine/core/Console.h"
#include "engine/core/SceneObject.h"
#include "engine/core/SceneManager.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

int gStarts = 0;
struct Starter : GameComponent {
    void Start() override { ++gStarts; }
};

class ScenesTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The counter is global and outlives a test, so without this reset the check for exactly
        // one start would also count starts from earlier tests.
        gStarts = 0;
        SceneManager::RegisterScene("One", [] {
            SceneObject::Create("OneObject")->AddComponent<Starter>();
            auto keeper = SceneObject::Create("Keeper");
            KeepAcrossSceneLoads(keeper);
        });
        // The third argument gives the scene a path as a second key: loading by "Two" or by the
        // path reaches the same scene, whose name is "Two" either way.
        SceneManager::RegisterScene("Two", [] { SceneObject::Create("TwoObject"); }, "Assets/Scenes/Two.scene");
    }
};

}  // namespace

TEST_F(ScenesTest, SingleLoadKeepsOnlyPersistentObjects) {
    SceneManager::LoadScene("One");
    EXPECT_FALSE(SceneObject::Find("OneObject"));  // loads at the start of the next frame
    Frame();
    EXPECT_TRUE(SceneObject::Find("OneObject"));
    EXPECT_EQ(gStarts, 1);  // first-frame hook ran in the load's frame
    auto one = SceneObject::Find("OneObject");
    auto keeper = SceneObject::Find("Keeper");
    // This object is never passed to KeepAcrossSceneLoads itself; it survives the next load
    // through its parent alone.
    auto child = SceneObject::Create("KeeperChild");
    child->transform()->SetParent(keeper->transform());

    SceneManager::LoadScene("Assets/Scenes/Two.scene");  // by path
    Frame();
    // A Ref tests false once its object is destroyed, so the old handles show the outcome without
    // a lookup.
    EXPECT_FALSE(one);
    EXPECT_TRUE(keeper);
    EXPECT_TRUE(child);
    EXPECT_TRUE(SceneObject::Find("TwoObject"));
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Two");
}

TEST_F(ScenesTest, AdditiveLoadKeepsExistingScene) {
    SceneManager::LoadScene("Two");
    Frame();
    SceneManager::LoadScene("One", LoadSceneMode::Additive);
    Frame();
    EXPECT_TRUE(SceneObject::Find("TwoObject"));
    EXPECT_TRUE(SceneObject::Find("OneObject"));
    EXPECT_EQ(SceneManager::GetLoadedScenes().size(), 2u);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Two");
}

TEST_F(ScenesTest, UnknownSceneIsOneErrorAndNoChange) {
    SceneManager::LoadScene("Two");
    Frame();
    ScopedConsoleCapture capture;
    SceneManager::LoadScene("Nope");
    EXPECT_EQ(SceneManager::LoadSceneAsync("Nope"), nullptr);
    Frame();
    // One error comes from LoadScene and one from LoadSceneAsync, which also returns null. The
    // frame in between would reveal a load that was queued in spite of the error.
    EXPECT_EQ(capture.Count(LogType::Error), 2u);
    EXPECT_TRUE(SceneObject::Find("TwoObject"));
}

TEST_F(ScenesTest, AsyncLoadWaitsForActivation) {
    auto op = SceneManager::LoadSceneAsync("Two");
    ASSERT_NE(op, nullptr);
    op->SetAllowSceneActivation(false);
    Frames(3);
    EXPECT_FALSE(op->isDone());
    // Progress stops at 0.9 while activation is withheld, however many frames pass; a loop waiting
    // for 1.0 before allowing activation would never end.
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(SceneObject::Find("TwoObject"));
    op->SetAllowSceneActivation(true);
    Frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(SceneObject::Find("TwoObject"));
}

TEST_F(ScenesTest, ChildOnlyKeepAcrossSceneLoadsWarnsAndDoesNothing) {
    ScopedConsoleCapture capture;
    auto p = SceneObject::Create("P");
    auto c = SceneObject::Create("C");
    c->transform()->SetParent(p->transform());
    // The object has a parent, so the call warns and marks nothing, and the next single load
    // destroys it.
    KeepAcrossSceneLoads(c);
    EXPECT_EQ(capture.Count(LogType::Warning), 1u);
    SceneManager::LoadScene("Two");
    Frame();
    EXPECT_FALSE(c);
}
