/*
 * Tests the Utils calls that rely on an ObjectMgr main loop: delayed calls, routines and putting
 * objects away. The fixture clears the three singletons around a test, so a main loop exists only
 * where the test calls MakeMainLoop; the last test leaves it out and expects
 * NullReferenceException.
 */
#include <gtest/gtest.h>

#include "Core/Component/ObjectMgr.h"
#include "Core/Notify/NotifyMgr.h"
#include "Core/Singleton/Global.h"
#include "Core/Util/Utils.h"
#include "engine/core/Console.h"
#include "engine/core/Exceptions.h"
#include "engine/core/SceneManager.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

class UtilsMainLoopTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ObjectMgr::sInstance.reset();
        NotifyMgr::sInstance.reset();
        Global::sGlobalObj.reset();
    }
    void TearDown() override {
        // The base class is torn down first, while the singletons are still in place; dropping
        // them afterwards leaves nothing for the next test.
        EngineTest::TearDown();
        ObjectMgr::sInstance.reset();
        NotifyMgr::sInstance.reset();
        Global::sGlobalObj.reset();
    }
    Ref<ObjectMgr> MakeMainLoop() {
        ScopedConsoleCapture quiet;
        return SceneObject::Create("Main")->AddComponent<ObjectMgr>();
    }
};

// Never ends by itself, so the counter behind the pointer must outlive the routine's last step.
Routine CountFrames(int* frames) {
    for (;;) {
        ++*frames;
        co_await NextFrame{};
    }
}

}  // namespace

TEST_F(UtilsMainLoopTest, DelayedCallSurvivesSceneLoad) {
    auto mgr = MakeMainLoop();
    SceneManager::RegisterScene("Next", [] { SceneObject::Create("in next scene"); });
    int calls = 0;
    auto dummy = SceneObject::Create("caller");
    Utils::StartTimeOnce(dummy, 0.1f, [&] { ++calls; });
    int frames = 0;
    Utils::StartRoutine(CountFrames(&frames));
    EXPECT_EQ(frames, 1);  // runs to its first wait at once
    SceneManager::LoadScene("Next");
    // Three frames of 0.05 s make 0.15 s, which passes the 0.1 s delay. The routine counted once
    // at its start and once per frame: 1 + 3 = 4.
    Frames(3, 0.05f);
    EXPECT_FALSE(dummy);  // the caller's scene is gone
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(frames, 4);
    Frames(2, 0.05f);
    EXPECT_EQ(calls, 1);
}

TEST_F(UtilsMainLoopTest, RemoveSelfParksUnderTheMainLoopsTransform) {
    auto mgr = MakeMainLoop();
    auto park = SceneObject::Create("park");
    park->transform()->SetPosition({100, 0, 0});
    mgr->mResTrans = park->transform();
    auto item = SceneObject::Create("item");
    item->transform()->SetPosition({1, 2, 3});

    Utils::RemoveSelf(item);
    EXPECT_FALSE(item->activeSelf());
    EXPECT_EQ(item->transform()->parent(), park->transform());
    // The local position is unchanged, so under the parent at x = 100 the item now sits at world x
    // = 101.
    EXPECT_EQ(item->transform()->localPosition(), Vector3(1, 2, 3));  // world position not kept
    Utils::RemoveSelf(nullptr);
}

TEST_F(UtilsMainLoopTest, WithoutMainLoopRoutinesAreANullReference) {
    EXPECT_THROW(Utils::StartTimeOnce(nullptr, 1, [] {}), NullReferenceException);
    int frames = 0;
    EXPECT_THROW(Utils::StartRoutine(CountFrames(&frames)), NullReferenceException);
    // The error comes before the routine's first step, so its body has not run.
    EXPECT_EQ(frames, 0);
    EXPECT_THROW(Utils::RemoveSelf(SceneObject::Create("x")), NullReferenceException);
}
