#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Console.h"
#include "engine/PlayerPrefs.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {
using PlayerPrefsTest = testsupport::EngineTest;
}

TEST_F(PlayerPrefsTest, ValuesPersistAcrossRestart) {
    EXPECT_FALSE(PlayerPrefs::HasKey("PhoneQuality"));
    EXPECT_EQ(PlayerPrefs::GetInt("PhoneQuality", 1), 1);
    PlayerPrefs::SetInt("PhoneQuality", 3);
    PlayerPrefs::SetFloat("volume", 0.5f);
    PlayerPrefs::SetString("deviceId", "abc \xE4\xB8\xAD");
    PlayerPrefs::SetString("gone", "x");
    PlayerPrefs::DeleteKey("gone");
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_FALSE(std::filesystem::exists(PlayerPrefs::FilePath() + ".tmp"));

    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("PhoneQuality"), 3);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("volume"), 0.5f);
    EXPECT_EQ(PlayerPrefs::GetString("deviceId"), "abc \xE4\xB8\xAD");
    EXPECT_FALSE(PlayerPrefs::HasKey("gone"));
    // A value read as another type gives the default.
    EXPECT_EQ(PlayerPrefs::GetInt("deviceId", 7), 7);
}

TEST_F(PlayerPrefsTest, CorruptFileStartsEmptyWithOneWarning) {
    for (const char* content : {"{not json", "[1,2,3]", "{\"version\":1,\"entries\":{\"a\":{\"type\":\"int\",\"value\":\"x\"}}}"}) {
        testsupport::WriteFile(PlayerPrefs::FilePath(), content);
        ScopedConsoleCapture capture;
        PlayerPrefs::Reload();
        EXPECT_FALSE(PlayerPrefs::HasKey("a")) << content;
        EXPECT_EQ(capture.Count(LogType::Warning), 1u) << content;
        // Saving replaces the damaged file with a good one.
        PlayerPrefs::SetInt("a", 1);
        ASSERT_TRUE(PlayerPrefs::Save());
        PlayerPrefs::Reload();
        EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
        PlayerPrefs::DeleteAll();
    }
}

TEST_F(PlayerPrefsTest, MissingFileStartsEmptyQuietly) {
    ScopedConsoleCapture capture;
    std::filesystem::remove(PlayerPrefs::FilePath());
    PlayerPrefs::Reload();
    EXPECT_FALSE(PlayerPrefs::HasKey("anything"));
    EXPECT_TRUE(capture.Lines().empty());
}

TEST(ApplicationFoldersTest, RelativeFoldersBecomeAbsolute) {
    engine::LaunchOptions o;
    o.dataPath = "some/data/";
    o.packagedPath = "./packaged";
    o.writablePath = "w/../writable";
    engine::Engine::Initialize(o);
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(engine::Application::dataPath(), cwd + "/some/data");
    EXPECT_EQ(engine::Application::streamingAssetsPath(), cwd + "/packaged");
    EXPECT_EQ(engine::Application::persistentDataPath(), cwd + "/writable");
    engine::Engine::Shutdown();
}
