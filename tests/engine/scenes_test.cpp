#include <gtest/gtest.h>

#include "engine/Console.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

int gStarts = 0;
struct Starter : MonoBehaviour {
    void Start() override { ++gStarts; }
};

class ScenesTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        gStarts = 0;
        SceneManager::RegisterScene("One", [] {
            GameObject::Create("OneObject")->AddComponent<Starter>();
            auto keeper = GameObject::Create("Keeper");
            DontDestroyOnLoad(keeper);
        });
        SceneManager::RegisterScene("Two", [] { GameObject::Create("TwoObject"); }, "Assets/Scenes/Two.unity");
    }
};

}  // namespace

TEST_F(ScenesTest, SingleLoadKeepsOnlyPersistentObjects) {
    SceneManager::LoadScene("One");
    EXPECT_FALSE(GameObject::Find("OneObject"));  // loads at the start of the next frame
    Frame();
    EXPECT_TRUE(GameObject::Find("OneObject"));
    EXPECT_EQ(gStarts, 1);  // first-frame hook ran in the load's frame
    auto one = GameObject::Find("OneObject");
    auto keeper = GameObject::Find("Keeper");
    auto child = GameObject::Create("KeeperChild");
    child->transform()->SetParent(keeper->transform());

    SceneManager::LoadScene("Assets/Scenes/Two.unity");  // by path
    Frame();
    EXPECT_FALSE(one);
    EXPECT_TRUE(keeper);
    EXPECT_TRUE(child);
    EXPECT_TRUE(GameObject::Find("TwoObject"));
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Two");
}

TEST_F(ScenesTest, AdditiveLoadKeepsExistingScene) {
    SceneManager::LoadScene("Two");
    Frame();
    SceneManager::LoadScene("One", LoadSceneMode::Additive);
    Frame();
    EXPECT_TRUE(GameObject::Find("TwoObject"));
    EXPECT_TRUE(GameObject::Find("OneObject"));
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
    EXPECT_EQ(capture.Count(LogType::Error), 2u);
    EXPECT_TRUE(GameObject::Find("TwoObject"));
}

TEST_F(ScenesTest, AsyncLoadWaitsForActivation) {
    auto op = SceneManager::LoadSceneAsync("Two");
    ASSERT_NE(op, nullptr);
    op->SetAllowSceneActivation(false);
    Frames(3);
    EXPECT_FALSE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(GameObject::Find("TwoObject"));
    op->SetAllowSceneActivation(true);
    Frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(GameObject::Find("TwoObject"));
}

TEST_F(ScenesTest, ChildOnlyDontDestroyOnLoadWarnsAndDoesNothing) {
    ScopedConsoleCapture capture;
    auto p = GameObject::Create("P");
    auto c = GameObject::Create("C");
    c->transform()->SetParent(p->transform());
    DontDestroyOnLoad(c);
    EXPECT_EQ(capture.Count(LogType::Warning), 1u);
    SceneManager::LoadScene("Two");
    Frame();
    EXPECT_FALSE(c);
}
