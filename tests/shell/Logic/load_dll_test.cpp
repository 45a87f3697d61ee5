// The code loader component on real code libraries (tests/codelibs) packed as the build packs
// them: containers written byte by byte here, LZMA-packed, as text assets of whole-file encrypted
// bundles. Checks the hand-over road and its log lines, the container rules as the game sees
// them, the statics of a second start, the wait's time limit and that the loaded game logic
// works on the host's own framework instances.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Compression/ZipUtinity.h"
#include "Core/Component/ObjectMgr.h"
#include "Core/Const/GameEvent.h"
#include "Core/Notify/NotifyMgr.h"
#include "Logic/LoadDll.h"
#include "engine/core/Console.h"
#include "engine/core/Time.h"
#include "engine/io/MemoryStream.h"
#include "engine/runtime/CodeLoader.h"
#include "shell/Core/Bundle/BundleFixture.h"
#include "support/CodeLibraries.h"
#include "support/DecimalCommaLocale.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A name-to-bytes container, written field by field.
struct Container {
    Bytes bytes;
    Container& I32(int32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
    Container& Raw(const Bytes& raw) {
        bytes.insert(bytes.end(), raw.begin(), raw.end());
        return *this;
    }
    Container& Text(const std::string& s) { return Raw(Bytes(s.begin(), s.end())); }
    // The name with its length in 7-bit groups, then the data length and the data.
    Container& Entry(const std::string& name, const Bytes& data, std::optional<int32_t> declared = {}) {
        for (uint32_t n = static_cast<uint32_t>(name.size());; n >>= 7) {
            bytes.push_back(static_cast<uint8_t>((n & 0x7F) | (n >= 0x80 ? 0x80 : 0)));
            if (n < 0x80) break;
        }
        return Text(name).I32(declared.value_or(static_cast<int32_t>(data.size()))).Raw(data);
    }
};

struct Started {
    int32_t starts = 0;
    const void *bus = nullptr, *mainLoop = nullptr, *bundles = nullptr;
};

class LoadDllTest : public bundletest::BundleFixture {
protected:
    void SetUp() override {
        BundleFixture::SetUp();
        UseSessionKey();
        LoadDll::ResetForTests();
        engine::CodeLoader::ForgetSupplementsForTests();
        engine::SceneObject::Create("ObjectMgr")->AddComponent<ObjectMgr>();
        // The test game reports each start, and each tick of its timer, at once on the bus.
        NotifyMgr::GetInstance()->OnMsg(
            GameEvent::ShowMsg,
            [this](const engine::Args& args) {
                started.starts = engine::ArgAs<int32_t>(args, 0);
                started.bus = engine::ArgAs<const void*>(args, 1);
                started.mainLoop = engine::ArgAs<const void*>(args, 2);
                started.bundles = engine::ArgAs<const void*>(args, 3);
                ++invocations;
            },
            Receiver::Identity(this));
        NotifyMgr::GetInstance()->OnMsg(
            GameEvent::ShowNetMsg, [this](const engine::Args&) { ++ticks; }, Receiver::Identity(this));
        game = ReadBytes(CODELIB_GAME);
        metaA = ReadBytes(CODELIB_META_A);
        metaB = ReadBytes(CODELIB_META_B);
    }

    void TearDown() override {
        LoadDll::sShowConnectionFailurePage = nullptr;
        engine::Time::SetTimeScale(1);
        BundleFixture::TearDown();
    }

    // Writes a code package: the container LZMA-packed as the text asset of an encrypted bundle.
    void Package(const std::string& bundle, const std::string& asset, const Bytes& container) {
        engine::MemoryStream in(container), out;
        ASSERT_TRUE(GameMain::Utils::ZipUtinity::Compress(&in, &out));
        Encrypted(bundle + ".ab", [&](engine::AssetBundleBuilder& b) { b.AddTextAsset(asset, out.ToArray()); });
    }
    void Packages(const Bytes& hotfix, const Bytes& base) {
        Package(LoadDll::kHotfixBundle, LoadDll::kHotfixAsset, hotfix);
        Package(LoadDll::kBaseBundle, LoadDll::kBaseAsset, base);
    }
    Bytes GameOnly() { return Container().I32(1).Entry("GameLogic.dll", game).bytes; }
    Bytes BothMetadata() { return Container().I32(2).Entry("MetaA.dll", metaA).Entry("MetaB.dll", metaB).bytes; }

    // What the start-up sequence does: a LoadDll on a new scene object, its StartGame started.
    static engine::Ref<LoadDll> Start() {
        auto loader = engine::SceneObject::Create("LaunchApp")->AddComponent<LoadDll>();
        loader->StartCoroutine(loader->StartGame());
        return loader;
    }

    static std::vector<std::string> Logged(const engine::ScopedConsoleCapture& console) {
        return console.Messages(engine::LogType::Log);
    }

    Bytes game, metaA, metaB;
    Started started;
    int invocations = 0, ticks = 0;
};

}  // namespace

TEST_F(LoadDllTest, LoadsBothPackagesThenStartsTheGameTwoFramesAfterBegin) {
    // A game-logic image among the metadata is refused with its code; the others are supplemented.
    Packages(GameOnly(),
             Container().I32(3).Entry("MetaA.dll", metaA).Entry("Wrong.dll", game).Entry("MetaB.dll", metaB).bytes);
    engine::ScopedConsoleCapture console;
    Start();
    int beginFrame = -1, entryFrame = -1;
    for (int frame = 1; frame <= 8 && entryFrame < 0; ++frame) {
        Frame();
        if (beginFrame < 0 && console.Contains(engine::LogType::Log, "[GameRoot::RunDll] Begin")) beginFrame = frame;
        if (invocations > 0) entryFrame = frame;
    }
    EXPECT_EQ(entryFrame - beginFrame, 2);
    EXPECT_EQ(Logged(console), (std::vector<std::string>{"[GameRoot::LoadGameDll] Start", "dll ok!!!", "MetaA.dll",
                                                          "Wrong.dll", "[App::LoadMetadata] load Wrong.dll ret:WrongKind",
                                                          "MetaB.dll", "[GameRoot::RunDll] Begin"}));
    EXPECT_EQ(console.Count(engine::LogType::Error), 0u);
    EXPECT_EQ(engine::CodeLoader::SupplementedNames(), (std::vector<std::string>{"TestMetaA", "TestMetaB"}));
    EXPECT_EQ(invocations, 1);
}

TEST_F(LoadDllTest, TheLoadedGameLogicWorksOnTheHostsFrameworkInstances) {
    Packages(GameOnly(), BothMetadata());
    Start();
    Frames(4);
    ASSERT_EQ(invocations, 1);
    // The same event bus (the message reached this listener), main loop and bundle loader.
    EXPECT_EQ(started.bus, NotifyMgr::GetInstance().get());
    EXPECT_EQ(started.mainLoop, ObjectMgr::GetInstance().get());
    EXPECT_EQ(started.bundles, BundleMgr::GetInstance());
    // Its timer runs on the host's main loop, once per frame.
    const int before = ticks;
    Frames(3);
    EXPECT_EQ(ticks - before, 3);
}

TEST_F(LoadDllTest, ContainerRulesAsTheGameSeesThem) {
    const Bytes text = {'n', 'o', 't', ' ', 'E', 'L', 'F'};
    struct Case {
        const char* what;
        Bytes hotfix, base;
        bool started;
        std::vector<std::string> lines;  // among the plain log lines
        std::string error;               // an error line that must appear ("" for none)
    };
    const std::vector<Case> cases = {
        {"count 0", Container().I32(0).bytes, BothMetadata(), false, {"[GameRoot::RunDll] Dll is null"}, ""},
        {"negative count", Container().I32(-1).Entry("GameLogic.dll", game).bytes, BothMetadata(), false,
         {"[GameRoot::RunDll] Dll is null"}, ""},
        {"metadata count 0: nothing supplemented, the game starts", GameOnly(), Container().I32(0).bytes, true,
         {"[GameRoot::RunDll] Begin"}, ""},
        {"an entry ahead of GameLogic.dll, with a 128-byte name, is ignored",
         Container().I32(2).Entry(std::string(128, 'n'), text).Entry("GameLogic.dll", game).bytes, BothMetadata(), true,
         {"dll ok!!!"}, ""},
        {"bytes after the last entry are ignored", Container().I32(1).Entry("GameLogic.dll", game).Text("junk").bytes,
         BothMetadata(), true, {"dll ok!!!"}, ""},
        {"a data length past the end keeps what is there",
         Container().I32(1).Entry("GameLogic.dll", game, static_cast<int32_t>(game.size()) + 100).bytes, BothMetadata(),
         true, {"dll ok!!!"}, ""},
        {"an empty GameLogic.dll", Container().I32(1).Entry("GameLogic.dll", {}).bytes, BothMetadata(), false,
         {"[GameRoot::RunDll] Dll is null"}, ""},
        {"two entries of one name fail the load",
         Container().I32(2).Entry("GameLogic.dll", game).Entry("GameLogic.dll", game).bytes, BothMetadata(), false, {},
         "ArgumentException: An item with the same key has already been added. Key: GameLogic.dll"},
        {"an image the loader refuses fails the load", Container().I32(1).Entry("GameLogic.dll", text).bytes,
         BothMetadata(), false, {}, "BadImageFormatException: code image: the image is not an ELF file"},
        {"a library that fails to bind fails the load",
         Container().I32(1).Entry("GameLogic.dll", ReadBytes(CODELIB_UNBOUND)).bytes, BothMetadata(), false, {},
         "codelib_function_nobody_defines"},
        {"no class GameEntry", Container().I32(1).Entry("GameLogic.dll", ReadBytes(CODELIB_NO_ENTRY)).bytes,
         BothMetadata(), false, {"[GameRoot::RunDll] appType is null"}, ""},
        {"no public StartGame", Container().I32(1).Entry("GameLogic.dll", ReadBytes(CODELIB_NO_MAIN)).bytes,
         BothMetadata(), false, {"[GameRoot::RunDll] Main is null"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Cache().Clear();
        LoadDll::ResetForTests();
        engine::CodeLoader::ForgetSupplementsForTests();
        Packages(c.hotfix, c.base);
        const int before = invocations;
        engine::ScopedConsoleCapture console;
        Start();
        Frames(6);
        EXPECT_EQ(invocations - before, c.started ? 1 : 0);
        for (const auto& line : c.lines) EXPECT_TRUE(console.Contains(engine::LogType::Log, line)) << line;
        const auto errors = console.Messages(engine::LogType::Error);
        if (c.error.empty()) {
            EXPECT_TRUE(errors.empty()) << errors.front();
        } else {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
            // The load ended there: the wait and the hand-over never began.
            EXPECT_FALSE(console.Contains("[GameRoot::RunDll]"));
        }
    }
}

TEST_F(LoadDllTest, ASecondStartCallsTheEntryAgainWithoutLoadingAnything) {
    Packages(GameOnly(), BothMetadata());
    auto first = Start();
    Frames(6);
    ASSERT_EQ(invocations, 1);
    const int32_t firstStarts = started.starts;
    // The launch scene goes and comes back; the packages are gone from the cache and the disk,
    // so any new read of them would fail.
    engine::Destroy(first->sceneObject());
    Frame();
    Cache().Clear();
    std::filesystem::remove_all(root + "generated");

    engine::ScopedConsoleCapture console;
    Start();
    Frames(3);
    EXPECT_EQ(started.starts, firstStarts + 1);
    EXPECT_EQ(Logged(console), (std::vector<std::string>{"[GameRoot::RunDll] Begin"}));
    EXPECT_EQ(console.Count(engine::LogType::Error), 0u);
    EXPECT_EQ(engine::CodeLoader::SupplementedNames().size(), 2u);  // not supplemented twice
}

TEST_F(LoadDllTest, TheWaitForAMissingPackageEndsAfterItsTimeLimitInRealTime) {
    struct Case {
        const char* what;
        std::optional<std::string> setting;
        float timeScale;
        bool hotfixUsable;
        double limit;
        std::string missing;
        bool warned;
    };
    const std::vector<Case> cases = {
        {"default limit", std::nullopt, 1, true, 30, "generated/base", false},
        {"limit from the deployment settings", "2.5", 1, true, 2.5, "generated/base", false},
        {"a setting that is no number", "soon", 1, true, 30, "generated/base", true},
        {"game time stopped", "2", 0, true, 2, "generated/base", false},
        {"both packages missing", "2", 1, false, 2, "generated/hotfix and generated/base", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Cache().Clear();
        LoadDll::ResetForTests();
        DeploymentSettings::Set(LoadDll::kWaitSetting, c.setting);
        // Bundles without the package's text asset: the asset callback gets none and the flag
        // stays unset.
        Encrypted("generated/base.ab");
        if (c.hotfixUsable)
            Package(LoadDll::kHotfixBundle, LoadDll::kHotfixAsset, GameOnly());
        else
            Encrypted("generated/hotfix.ab");
        int shown = 0;
        LoadDll::sShowConnectionFailurePage = [&shown] { ++shown; };
        engine::Time::SetTimeScale(c.timeScale);
        engine::ScopedConsoleCapture console;
        Start();
        const double startedAt = engine::Time::realtimeSinceStartup();
        while (engine::Time::realtimeSinceStartup() - startedAt < c.limit - 0.2) Frame(0.05f);
        EXPECT_EQ(shown, 0);
        EXPECT_EQ(console.Count(engine::LogType::Error), 0u);
        Frames(8, 0.05f);
        EXPECT_EQ(shown, 1);
        const auto errors = console.Messages(engine::LogType::Error);
        ASSERT_EQ(errors.size(), 1u);
        std::ostringstream limitText;
        limitText << c.limit;
        EXPECT_EQ(errors[0], "[GameRoot::RunDll] no usable code package " + c.missing + " after " + limitText.str() +
                                 " s; the game logic is not started");
        EXPECT_EQ(console.Count(engine::LogType::Warning), c.warned ? 1u : 0u);
        // It does not come back.
        Frames(40, 0.05f);
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(invocations, 0);
        engine::Time::SetTimeScale(1);
    }
}

// The limit and its line are read and written in the invariant number format: a process
// locale that writes decimals with a comma (a game library may set one) changes neither.
TEST_F(LoadDllTest, TheWaitLimitIsTheSameUnderADecimalCommaLocale) {
    testsupport::DecimalCommaLocale locale;
    if (!locale.active()) GTEST_SKIP() << locale.why();
    DeploymentSettings::Set(LoadDll::kWaitSetting, "0.5");
    Encrypted("generated/base.ab");
    Package(LoadDll::kHotfixBundle, LoadDll::kHotfixAsset, GameOnly());
    int shown = 0;
    LoadDll::sShowConnectionFailurePage = [&shown] { ++shown; };
    engine::ScopedConsoleCapture console;
    Start();
    for (int i = 0; i < 40 && shown == 0; ++i) Frame(0.05f);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(console.Count(engine::LogType::Warning), 0u);
    EXPECT_EQ(console.Messages(engine::LogType::Error),
              (std::vector<std::string>{"[GameRoot::RunDll] no usable code package generated/base after 0.5 s; the game "
                                        "logic is not started"}));
}
