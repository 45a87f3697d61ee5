/*
 * Exercises the singleton kinds and the logging helpers through small probe types that count or
 * record what happens to them. Plain singletons are tested for one-time creation across threads,
 * for failures during creation, and for storage that is released later than the destructor runs.
 * Component singletons and the type-keyed registry run under an engine fixture, where stepping a
 * frame lets deferred destruction finish. State is held in statics that outlive a single test, so
 * the fixture clears the host, the recorded component and the registry first. The last tests
 * compare captured console text and type names exactly.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Core/Singleton/Global.h"
#include "Core/Singleton/Singleton.h"
#include "Core/Singleton/SingletonBase.h"
#include "Core/Singleton/SingletonManager.h"
#include "Core/Singleton/SingletonScriptBehaviour.h"
#include "Core/Util/Log.h"
#include "engine/core/Console.h"
#include "support/EngineTest.h"

namespace {

// Atomic because the create hook may run on any of the test's worker threads. The totals run on
// through the whole test and are not reset between its steps.
std::atomic<int> gCreates{0};
std::atomic<int> gDestroys{0};

class SlowPlain : public SingletonBase<SlowPlain> {
public:
    // The delay keeps construction in progress long enough for the other threads to arrive at
    // their own first GetInstance call, which makes a double creation likely to show.
    SlowPlain() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

protected:
    void onCreate() override { ++gCreates; }
    void OnDestory() override { ++gDestroys; }
};

class Reentrant : public SingletonBase<Reentrant> {
public:
    Reentrant* seenInOnCreate = nullptr;

protected:
    // Asks for the instance from inside its own creation. This works only if the pointer is
    // recorded before the hook runs and the call can be re-entered on the same thread.
    void onCreate() override { seenInOnCreate = GetInstance(); }
};

class Throwing : public SingletonBase<Throwing> {
public:
    // Static, so the test can change it while no instance exists. Once cleared it stays false for
    // the rest of the process.
    static inline bool fail = true;
    Throwing() {
        if (fail) throw engine::InvalidOperationException("ctor failed");
    }
};

class ThrowingOnCreate : public SingletonBase<ThrowingOnCreate> {
public:
    // Kept in the instance, so the test can read it from the object that stays recorded after the
    // hook has thrown.
    int creates = 0;

protected:
    void onCreate() override {
        ++creates;
        throw engine::InvalidOperationException("onCreate failed");
    }
};

// A megabyte that the destructor gives back.
class Big : public SingletonBase<Big> {
public:
    // Static because the count must outlive the instances. It is not reset, so the loop that
    // expects i + 1 relies on no Big having been destroyed earlier in the process.
    static inline int destructors = 0;
    std::vector<char> payload = std::vector<char>(1 << 20);
    ~Big() override { ++destructors; }
};

class GamePlain : public Singleton<GamePlain> {
public:
    int creates = 0;
    void onCreate() override { ++creates; }
};

class Bus : public SingletonScriptBehaviour<Bus> {
public:
    int awakes = 0;

protected:
    void onAwake() override {
        // An override replaces the base hook, so the base's own awake work runs only through this
        // explicit call.
        SingletonScriptBehaviour<Bus>::onAwake();
        ++awakes;
    }
};

struct PlainThing {
    int value = 7;
};
struct ComponentThing : engine::GameComponent {};
struct Successor {};
// A destructor that asks the registry for another singleton.
struct AsksOnDestroy {
    // Adds an entry to the registry while an entry is being destroyed, which would upset a plain
    // iteration over the live dictionary.
    ~AsksOnDestroy() { SingletonManager::GetInstance<Successor>(); }
};

class SingletonTest : public testsupport::EngineTest {
protected:
    // Gives each fixture test an empty start. Without the resets, the checks for absent instances
    // and the exact registry counts would depend on which tests ran before.
    void SetUp() override {
        EngineTest::SetUp();
        Global::sGlobalObj.reset();
        Bus::sInstance.reset();
        SingletonManager::sInstanceDict.clear();
    }
};

}  // namespace

TEST(PlainSingletonTest, ConcurrentFirstUseCreatesOnce) {
    EXPECT_EQ(SlowPlain::TryGetInstance(), nullptr);
    std::vector<SlowPlain*> seen(8);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop goes on changing it. Each thread writes its
    // own element of a vector sized beforehand, so the writes need no lock, and the joins come
    // before any read.
    for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { seen[i] = SlowPlain::GetInstance(); });
    for (auto& t : threads) t.join();
    for (auto* p : seen) EXPECT_EQ(p, seen[0]);
    EXPECT_EQ(gCreates.load(), 1);

    SlowPlain::DoDestroyInstance();
    EXPECT_EQ(gDestroys.load(), 1);
    EXPECT_EQ(SlowPlain::TryGetInstance(), nullptr);
    SlowPlain::DoDestroyInstance();  // nothing to destroy: no hook
    EXPECT_EQ(gDestroys.load(), 1);
    EXPECT_NE(SlowPlain::GetInstance(), nullptr);
    EXPECT_EQ(gCreates.load(), 2);
}

TEST(PlainSingletonTest, OnCreateSeesRecordedInstanceAndCtorFailureRecordsNothing) {
    Reentrant* r = Reentrant::GetInstance();
    EXPECT_EQ(r->seenInOnCreate, r);
    // A throwing constructor leaves no object to record, so the lookup stays empty and a later
    // call can try again. A throwing onCreate differs: by then the instance is already recorded.
    EXPECT_THROW(Throwing::GetInstance(), engine::InvalidOperationException);
    EXPECT_EQ(Throwing::TryGetInstance(), nullptr);
    Throwing::fail = false;
    EXPECT_NE(Throwing::GetInstance(), nullptr);
    EXPECT_EQ(GamePlain::GetInstance()->creates, 1);
}

TEST(PlainSingletonTest, ThrowingOnCreateLeavesInstanceRecorded) {
    EXPECT_THROW(ThrowingOnCreate::GetInstance(), engine::InvalidOperationException);
    ThrowingOnCreate* recorded = ThrowingOnCreate::TryGetInstance();
    ASSERT_NE(recorded, nullptr);
    EXPECT_EQ(ThrowingOnCreate::GetInstance(), recorded);  // no second create, no second onCreate
    EXPECT_EQ(recorded->creates, 1);
}

TEST_F(SingletonTest, DestroyRunsTheDestructorAtOnceAndFreesTheMemoryAfterTheFrame) {
    Frame();  // storage destroyed by earlier tests is freed
    ASSERT_EQ(singleton_detail::PendingReleaseCount(), 0u);
    for (int i = 0; i < 100; ++i) {
        Big* big = Big::GetInstance();
        EXPECT_EQ(big->payload.size(), size_t{1} << 20);
        Big::DoDestroyInstance();
        ASSERT_EQ(Big::destructors, i + 1);
        ASSERT_EQ(Big::TryGetInstance(), nullptr);
    }
    // The megabytes went with the destructors; the hundred small blocks wait for the frame.
    EXPECT_EQ(singleton_detail::PendingReleaseCount(), 100u);
    Frame();
    EXPECT_EQ(singleton_detail::PendingReleaseCount(), 0u);
}

TEST_F(SingletonTest, StorageOfADestroyedInstanceIsFreedAtShutdownWithoutAFrame) {
    Frame();
    Big::GetInstance();
    Big::DoDestroyInstance();
    EXPECT_EQ(singleton_detail::PendingReleaseCount(), 1u);
    // Shutdown must release the waiting block by itself, as no frame is stepped after the destroy.
    // The engine is then started again with the fixture's options, so that what follows finds it
    // running.
    engine::Engine::Shutdown();
    EXPECT_EQ(singleton_detail::PendingReleaseCount(), 0u);
    engine::Engine::Initialize(options());
}

TEST_F(SingletonTest, ComponentSingletonLivesOnGlobalAndIsReplacedAfterDestroy) {
    EXPECT_FALSE(Bus::TryGetInstance());
    auto bus = Bus::GetInstance();
    ASSERT_TRUE(bus);
    EXPECT_EQ(bus->awakes, 1);
    EXPECT_EQ(bus->sceneObject()->GetName(), "Global");
    EXPECT_TRUE(Bus::GetInstance() == bus);

    // Destroyed by other means: its destroy hook clears the record at the end of the frame,
    // and the destroyed instance already counts as absent.
    engine::Destroy(bus);
    auto second = Bus::GetInstance();
    EXPECT_FALSE(engine::SameObject(second, bus));
    // The first component's destroy hook has run by the end of this frame. The record must still
    // name the second one, so a late hook may clear only its own instance's entry.
    Frame();
    EXPECT_TRUE(Bus::TryGetInstance() == second);

    {
        engine::ScopedConsoleCapture capture;
        Bus::DoDestroyInstance();
        EXPECT_TRUE(capture.Contains(engine::LogType::Warning, "Scripte Destroy"));
    }
    EXPECT_FALSE(Bus::TryGetInstance());
    auto third = Bus::GetInstance();  // before the engine removed the old one
    EXPECT_TRUE(third);
    Frame();
    EXPECT_TRUE(Bus::TryGetInstance() == third);
}

TEST_F(SingletonTest, GlobalHostIsRecreatedAfterDestroyInstance) {
    auto bus = Bus::GetInstance();
    auto host = Global::GlobalObj();
    // Destroying the host takes its components with it at once: the held reference tests false
    // without a frame in between. The old host reference is kept only to show that the next one is
    // a different object.
    Global::DestroyInstance();
    EXPECT_FALSE(bus);
    auto again = Bus::GetInstance();
    EXPECT_TRUE(again);
    EXPECT_FALSE(engine::SameObject(Global::GlobalObj(), host));
    EXPECT_EQ(Global::GlobalObj()->GetName(), "Global");
}

TEST_F(SingletonTest, SecondComponentIsNotAdopted) {
    auto bus = Bus::GetInstance();
    // This component wakes while another is already recorded. It stays alive, but the record does
    // not move to it.
    auto other = engine::SceneObject::Create("Other")->AddComponent<Bus>();
    EXPECT_TRUE(other);
    EXPECT_TRUE(Bus::GetInstance() == bus);
}

TEST_F(SingletonTest, ComponentPlacedInASceneAdoptsItself) {
    auto placed = engine::SceneObject::Create("SceneObject")->AddComponent<Bus>();
    EXPECT_TRUE(Bus::TryGetInstance() == placed);
    EXPECT_TRUE(Bus::GetInstance() == placed);
    EXPECT_FALSE(Global::sGlobalObj);  // no host was needed
}

TEST_F(SingletonTest, GetInstanceWithoutHostIsAClearError) {
    engine::Engine::Shutdown();
    // The references are dropped after the shutdown, so GetInstance can return neither a recorded
    // component nor an old host and has to try to create one with no engine running.
    Bus::sInstance.reset();
    Global::sGlobalObj.reset();
    EXPECT_THROW(Bus::GetInstance(), engine::InvalidOperationException);
    engine::Engine::Initialize(options());
}

TEST_F(SingletonTest, ManagerKeysByFullNameAndDestroysComponents) {
    // An empty registry reports 0, so the 3 further down stands for exactly the plain object, the
    // component and GamePlain.
    EXPECT_EQ(SingletonManager::DestroyAllInstances(), 0);
    EXPECT_EQ(SingletonManager::TryGetInstance<PlainThing>(), nullptr);
    auto plain = SingletonManager::GetInstance<PlainThing>();
    EXPECT_EQ(plain->value, 7);
    EXPECT_EQ(SingletonManager::GetInstance<PlainThing>(), plain);
    auto comp = SingletonManager::GetInstance<ComponentThing>();
    ASSERT_TRUE(comp);
    EXPECT_EQ(comp->sceneObject()->GetName(), "Global");
    SingletonManager::GetInstance<GamePlain>();
    // The key carries no trace of the unnamed namespace that encloses the class.
    EXPECT_EQ(SingletonManager::sInstanceDict.count("GamePlain"), 1u);
    EXPECT_EQ(SingletonManager::DestroyAllInstances(), 3);
    EXPECT_FALSE(comp);
    EXPECT_TRUE(SingletonManager::sInstanceDict.empty());
    EXPECT_FALSE(SingletonManager::DestroyInstance<PlainThing>());
}

TEST_F(SingletonTest, DestructorsMayUseTheRegistryWhileEntriesAreDestroyed) {
    SingletonManager::GetInstance<AsksOnDestroy>();
    SingletonManager::GetInstance<PlainThing>();
    // Counts the two entries present at the start. Successor, registered by a destructor during
    // the pass, is neither counted nor removed, which leaves a dictionary of size 1.
    EXPECT_EQ(SingletonManager::DestroyAllInstances(), 2);
    EXPECT_EQ(SingletonManager::sInstanceDict.size(), 1u);  // what the destructor registered stays
    EXPECT_TRUE(SingletonManager::TryGetInstance<Successor>());

    // Removes the leftover first, so that finding Successor again below proves that destroying a
    // single entry also lets the destructor register it.
    EXPECT_TRUE(SingletonManager::DestroyInstance<Successor>());
    SingletonManager::GetInstance<AsksOnDestroy>();
    EXPECT_TRUE(SingletonManager::DestroyInstance<AsksOnDestroy>());
    EXPECT_TRUE(SingletonManager::TryGetInstance<Successor>());
    EXPECT_FALSE(SingletonManager::TryGetInstance<AsksOnDestroy>());
}

TEST(LogTest, ArgumentListJoinsTextFormsWithoutSeparator) {
    engine::ScopedConsoleCapture capture;
    Log::d({std::string("a"), nullptr, 5});
    Log::e(3.5);
    Log::w({true, "x"});
    Log::d(engine::Args{});
    // The null argument adds no text, so "a", null and 5 join to "a5". An empty argument list
    // still writes a message, the empty string.
    EXPECT_EQ(capture.Messages(engine::LogType::Log), (std::vector<std::string>{"a5", ""}));
    EXPECT_EQ(capture.Messages(engine::LogType::Error), std::vector<std::string>{"3.5"});
    EXPECT_EQ(capture.Messages(engine::LogType::Warning), std::vector<std::string>{"Truex"});
}

TEST(LogTest, ExceptionsAreWrittenAsTheirKindMessageAndTrace) {
    engine::ScopedConsoleCapture capture;
    // One object is kept and logged later, so the trace read here is the same one that the log
    // writes.
    const engine::FormatException made("Input string was not in a correct format.");
    std::string trace = made.StackTrace();
    ASSERT_FALSE(trace.empty());
    trace.pop_back();  // the line break after the last frame
    Log::e(made);
    Log::w(std::runtime_error("plain"));
    // Inside an argument list the exception adds its kind and message but no trace, and the 1
    // follows directly, giving "no key1".
    Log::e({std::make_exception_ptr(engine::KeyNotFoundException("no key")), 1});
    EXPECT_EQ(capture.Messages(engine::LogType::Error),
              (std::vector<std::string>{"FormatException: Input string was not in a correct format.\n" + trace,
                                        "KeyNotFoundException: no key1"}));
    EXPECT_EQ(capture.Messages(engine::LogType::Warning), std::vector<std::string>{"Exception: plain"});
}

TEST(TypeNameTest, FullNameUsesDots) {
    // The namespace separator becomes a dot in the full name, while the short name drops the
    // namespace altogether.
    EXPECT_EQ(engine::TypeFullName<engine::SceneObject>(), "engine.SceneObject");
    EXPECT_EQ(engine::TypeShortName(typeid(engine::SceneObject)), "SceneObject");
}
