/*
 * Checks which lifecycle hooks run, in which order and in which frame, while objects are created,
 * disabled, parented and destroyed. Recorder components append their tag and hook name to one
 * global log; the tests step the engine with Frame and compare the log with an exact list. A
 * destroyed object's handles test false at once, while its hooks wait for the next Frame unless
 * DestroyImmediate is used. Other tests cover lookup by name, errors thrown from hooks and the
 * arithmetic of parenting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Console.h"
#include "engine/core/SceneObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

// One log for all recorders, so that the order between components is visible too. It outlives a
// single test, so the fixture has to clear it.
std::vector<std::string> gCalls;

class Recorder : public GameComponent {
public:
    // On an active object Awake and OnEnable run inside AddComponent, before a caller can change
    // the tag, so they are logged under "r" and a new tag shows from the next hook on.
    std::string tag = "r";
    int value = 42;
    void Awake() override { gCalls.push_back(tag + ".Awake"); }
    void OnEnable() override { gCalls.push_back(tag + ".OnEnable"); }
    void Start() override { gCalls.push_back(tag + ".Start"); }
    void FixedUpdate() override { gCalls.push_back(tag + ".FixedUpdate"); }
    void Update() override { gCalls.push_back(tag + ".Update"); }
    void LateUpdate() override { gCalls.push_back(tag + ".LateUpdate"); }
    void OnDisable() override { gCalls.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { gCalls.push_back(tag + ".OnDestroy"); }
};

class Thrower : public GameComponent {
public:
    int updates = 0;
    // Counts before it throws, so updates still tells how often the hook was called.
    void Update() override {
        ++updates;
        throw InvalidOperationException("boom in update");
    }
};

class Counter : public GameComponent {
public:
    int updates = 0;
    void Update() override { ++updates; }
};

class ObjectModelTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        gCalls.clear();
    }
};

}  // namespace

TEST_F(ObjectModelTest, LifecycleHooksRunInDocumentedOrder) {
    auto go = SceneObject::Create("A");
    auto r = go->AddComponent<Recorder>();
    // Creation and enable hooks run inside AddComponent.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    gCalls.clear();

    // A step of 0.02 s makes one FixedUpdate due; a step of zero, used further down, gives none.
    // Start comes before the first FixedUpdate.
    Frame(0.02f);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"r.Start", "r.FixedUpdate", "r.Update", "r.LateUpdate"}));
    gCalls.clear();

    r->SetEnabled(false);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"r.OnDisable"}));
    Frame(0.02f);
    EXPECT_EQ(gCalls.size(), 1u);  // no per-frame hooks while disabled
    // Enabling again repeats OnEnable but neither Awake nor Start. The log was not cleared after
    // the disable, so the list below still begins with OnDisable.
    r->SetEnabled(true);
    Frame(0.02f);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"r.OnDisable", "r.OnEnable", "r.FixedUpdate", "r.Update", "r.LateUpdate"}));
}

TEST_F(ObjectModelTest, DestroyIsDeferredButTestsDestroyedAtOnce) {
    auto go = SceneObject::Create("A");
    auto r = go->AddComponent<Recorder>();
    Frame();
    gCalls.clear();

    Ref<Recorder> keep = r;
    Destroy(go);
    EXPECT_FALSE(go);
    EXPECT_FALSE(keep);
    EXPECT_TRUE(keep == nullptr);
    EXPECT_EQ(keep->value, 42);  // memory stays valid through the handle
    EXPECT_TRUE(gCalls.empty());  // hooks wait for the end of the frame
    EXPECT_FALSE(SceneObject::Find("A"));

    Frame();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"r.OnDisable", "r.OnDestroy"}));
    // The handle can still be followed after the destroy, but operations that need a live object
    // throw.
    EXPECT_THROW(go->AddComponent<Recorder>(), MissingReferenceException);
    EXPECT_THROW(go->SetActive(false), MissingReferenceException);
    Destroy(go);  // destroying twice is a no-op
    Frame();
    EXPECT_EQ(gCalls.size(), 2u);
}

TEST_F(ObjectModelTest, ComponentDestroyedAgainWithItsObjectRunsItsHooksOnce) {
    // The component's own destroy is still pending when its object's destroy is carried out.
    SceneManager::RegisterScene("Empty", [] {});
    // Two ways to carry out the object's destroy while the component's own is still queued. The
    // lambdas capture nothing, so they convert to plain function pointers.
    struct Road {
        const char* name;
        void (*destroyObject)(const Ref<SceneObject>&);
    };
    const Road roads[] = {
        {"object destroyed at once", [](const Ref<SceneObject>& go) { DestroyImmediate(go); }},
        {"scene unloaded", [](const Ref<SceneObject>&) { SceneManager::LoadScene("Empty"); }},
    };
    for (const Road& road : roads) {
        auto go = SceneObject::Create("A");
        auto r = go->AddComponent<Recorder>();
        Frame();
        gCalls.clear();
        // The component is queued first, then its object goes. Two frames follow, so that a second
        // run of the hooks from the stale queue entry would reach the log.
        Destroy(r);
        road.destroyObject(go);
        Frame();
        Frame();
        EXPECT_EQ(gCalls, (std::vector<std::string>{"r.OnDisable", "r.OnDestroy"})) << road.name;
    }
}

TEST_F(ObjectModelTest, DestroyImmediateRunsHooksBeforeReturning) {
    auto parent = SceneObject::Create("P");
    auto child = SceneObject::Create("C");
    child->transform()->SetParent(parent->transform());
    auto rp = parent->AddComponent<Recorder>();
    rp->tag = "p";
    auto rc = child->AddComponent<Recorder>();
    rc->tag = "c";
    // Drops the Awake and OnEnable entries, which were logged before the tags were set.
    gCalls.clear();
    DestroyImmediate(parent);
    // The parent finishes both of its hooks before the child begins, and all four have run when
    // the call returns.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"p.OnDisable", "p.OnDestroy", "c.OnDisable", "c.OnDestroy"}));
    EXPECT_FALSE(child);
    EXPECT_FALSE(rc);
}

TEST_F(ObjectModelTest, InactiveObjectDefersAwakeUntilActivated) {
    auto go = SceneObject::Create("A");
    go->SetActive(false);
    auto r = go->AddComponent<Recorder>();
    EXPECT_TRUE(gCalls.empty());
    Frame();
    EXPECT_TRUE(gCalls.empty());
    go->SetActive(true);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    gCalls.clear();
    // No frame has run since activation, so Start has not been called, yet OnDisable still pairs
    // with the earlier OnEnable.
    go->SetActive(false);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"r.OnDisable"}));
}

TEST_F(ObjectModelTest, ParentDeactivationReachesChildren) {
    auto parent = SceneObject::Create("P");
    auto child = SceneObject::Create("C");
    child->transform()->SetParent(parent->transform());
    child->AddComponent<Recorder>();
    gCalls.clear();
    parent->SetActive(false);
    // activeSelf is the child's own flag and stays true. activeInHierarchy also depends on the
    // parent, and it decides about hooks and whether Find sees the object.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_EQ(gCalls, (std::vector<std::string>{"r.OnDisable"}));
    EXPECT_FALSE(SceneObject::Find("C"));
    parent->SetActive(true);
    EXPECT_TRUE(SceneObject::Find("C"));
}

TEST_F(ObjectModelTest, FindByExactNameAndComponentQueries) {
    auto a = SceneObject::Create("Global");
    // The first name is a prefix of the second, so a lookup by prefix could return the wrong
    // object.
    auto b = SceneObject::Create("Global2");
    b->transform()->SetParent(a->transform());
    auto c = b->AddComponent<Counter>();
    EXPECT_TRUE(SceneObject::Find("Global") == a);
    EXPECT_TRUE(SceneObject::Find("Global2") == b);
    EXPECT_FALSE(SceneObject::Find("global"));
    EXPECT_TRUE(a->GetComponentInChildren<Counter>() == c);
    // The search in parents includes the object it starts from: the counter sits on b itself.
    // Plain GetComponent, checked next, does not look at children.
    EXPECT_TRUE(b->GetComponentInParent<Counter>() == c);
    EXPECT_FALSE(a->GetComponent<Counter>());
    EXPECT_EQ(a->transform()->childCount(), 1u);
    EXPECT_TRUE(a->transform()->Find("Global2") == b->transform());
}

TEST_F(ObjectModelTest, ThrowingHookIsReportedAndOthersStillRun) {
    ScopedConsoleCapture capture;
    auto go = SceneObject::Create("A");
    auto t = go->AddComponent<Thrower>();
    // Added after the Thrower on the same object, so its count shows that the exception did not
    // end the round of updates. The Thrower's count of 2 shows that it is not switched off either.
    auto c = go->AddComponent<Counter>();
    Frames(2);
    EXPECT_EQ(t->updates, 2);
    EXPECT_EQ(c->updates, 2);
    EXPECT_EQ(capture.Count(LogType::Error), 2u);
    EXPECT_TRUE(capture.Contains(LogType::Error, "InvalidOperationException: boom in update"));
}

TEST_F(ObjectModelTest, ComponentAddedDuringUpdateStartsNextFrame) {
    struct Spawner : GameComponent {
        Ref<Recorder> spawned;
        void Update() override {
            // The handle is false until the first spawn, so later updates add no further recorder.
            if (!spawned) spawned = sceneObject()->AddComponent<Recorder>();
        }
    };
    auto go = SceneObject::Create("A");
    go->AddComponent<Spawner>();
    // The new component gets Awake and OnEnable at once but sits out the rest of this frame; Start
    // and the updates follow in the next one.
    Frame(0.0f);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    gCalls.clear();
    Frame(0.0f);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"r.Start", "r.Update", "r.LateUpdate"}));
}

TEST_F(ObjectModelTest, SetParentKeepsWorldPositionWhenAsked) {
    auto p = SceneObject::Create("P");
    p->transform()->SetLocalPosition({10, 0, 0});
    p->transform()->SetLocalScale({2, 2, 2});
    auto c = SceneObject::Create("C");
    c->transform()->SetLocalPosition({14, 0, 0});
    // With the world position kept, the local one is worked out from the parent: (14 - 10) / 2 =
    // 2. The object d below keeps its local position instead, so its place in the world changes.
    c->transform()->SetParent(p->transform(), true);
    EXPECT_EQ(c->transform()->localPosition(), Vector3(2, 0, 0));
    EXPECT_EQ(c->transform()->position(), Vector3(14, 0, 0));
    auto d = SceneObject::Create("D");
    d->transform()->SetLocalPosition({1, 1, 1});
    d->transform()->SetParent(p->transform(), false);
    EXPECT_EQ(d->transform()->localPosition(), Vector3(1, 1, 1));
    // Here c is already a child of p, so the call would close a loop in the hierarchy.
    EXPECT_THROW(p->transform()->SetParent(c->transform()), InvalidOperationException);
}

TEST_F(ObjectModelTest, DestroyingTransformIsRefused) {
    ScopedConsoleCapture capture;
    auto go = SceneObject::Create("A");
    // A transform cannot be removed on its own: the request leaves one console error, and both
    // object and transform live on.
    Destroy(go->transform());
    Frame();
    EXPECT_TRUE(go);
    EXPECT_TRUE(go->transform());
    EXPECT_EQ(capture.Count(LogType::Error), 1u);
}
