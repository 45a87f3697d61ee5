/*
 * Checks that settings survive a save and a restart, and what loading does with a missing, damaged
 * or unusual file. The tests write through SettingsStore, or place file content by hand at its
 * FilePath, then call Restart or Reload and read the values back. Console capture tells a damaged
 * file, which warns, from a missing one, which stays silent. The last test is separate and checks
 * how relative launch folders become absolute.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "engine/core/Console.h"
#include "engine/core/SettingsStore.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {
using SettingsStoreTest = testsupport::EngineTest;
}

TEST_F(SettingsStoreTest, ValuesPersistAcrossRestart) {
    EXPECT_FALSE(SettingsStore::HasKey("PhoneQuality"));
    EXPECT_EQ(SettingsStore::GetInt("PhoneQuality", 1), 1);
    SettingsStore::SetInt("PhoneQuality", 3);
    SettingsStore::SetFloat("volume", 0.5f);
    // The text holds non-ASCII UTF-8 bytes, which must come back unchanged.
    SettingsStore::SetString("deviceId", "abc \xE4\xB8\xAD");
    SettingsStore::SetString("gone", "x");
    SettingsStore::DeleteKey("gone");
    ASSERT_TRUE(SettingsStore::Save());
    // A successful save leaves no .tmp file beside the settings file.
    EXPECT_FALSE(std::filesystem::exists(SettingsStore::FilePath() + ".tmp"));

    // After the restart the values have to come from the file, since the engine has been started
    // anew.
    Restart();
    EXPECT_EQ(SettingsStore::GetInt("PhoneQuality"), 3);
    EXPECT_FLOAT_EQ(SettingsStore::GetFloat("volume"), 0.5f);
    EXPECT_EQ(SettingsStore::GetString("deviceId"), "abc \xE4\xB8\xAD");
    EXPECT_FALSE(SettingsStore::HasKey("gone"));
    // A value read as another type gives the default.
    EXPECT_EQ(SettingsStore::GetInt("deviceId", 7), 7);
}

TEST_F(SettingsStoreTest, CorruptFileStartsEmptyWithOneWarning) {
    // Three kinds of damage: text that is not JSON, JSON whose root is not an object, and an entry
    // whose value does not fit its declared type. A file with such an entry is refused with a
    // single warning.
    for (const char* content : {"{not json", "[1,2,3]", "{\"version\":1,\"entries\":{\"a\":{\"type\":\"int\",\"value\":\"x\"}}}"}) {
        testsupport::WriteFile(SettingsStore::FilePath(), content);
        // Made anew for each content, so the count of one covers this reload alone.
        ScopedConsoleCapture capture;
        SettingsStore::Reload();
        EXPECT_FALSE(SettingsStore::HasKey("a")) << content;
        EXPECT_EQ(capture.Count(LogType::Warning), 1u) << content;
        // Saving replaces the damaged file with a good one.
        SettingsStore::SetInt("a", 1);
        ASSERT_TRUE(SettingsStore::Save());
        SettingsStore::Reload();
        EXPECT_EQ(SettingsStore::GetInt("a"), 1);
        SettingsStore::DeleteAll();
    }
}

TEST_F(SettingsStoreTest, FloatsOfAnyValueSurviveASaveAndKeepTheOtherSettings) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // JSON has no number for NaN or the infinities, so these values need another form in the file.
    // The string saved with them shows that they do not make the rest unreadable.
    SettingsStore::SetFloat("nan", nan);
    SettingsStore::SetFloat("inf", inf);
    SettingsStore::SetFloat("-inf", -inf);
    SettingsStore::SetFloat("tiny", std::numeric_limits<float>::denorm_min());
    SettingsStore::SetString("privacy", "true");
    ASSERT_TRUE(SettingsStore::Save());
    Restart();
    // NaN compares unequal even to itself, so EXPECT_EQ could not pass here.
    EXPECT_TRUE(std::isnan(SettingsStore::GetFloat("nan")));
    EXPECT_EQ(SettingsStore::GetFloat("inf"), inf);
    EXPECT_EQ(SettingsStore::GetFloat("-inf"), -inf);
    EXPECT_EQ(SettingsStore::GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(SettingsStore::GetString("privacy"), "true");

    // Numbers past float's range read as infinities, a null (older saves) as NaN; an int must be
    // an integer within int's range, else the file is unreadable.
    testsupport::WriteFile(SettingsStore::FilePath(), R"({"version":1,"entries":{
        "big":{"type":"float","value":1e39},"old":{"type":"float","value":null},"i":{"type":"int","value":-2147483648}}})");
    SettingsStore::Reload();
    EXPECT_EQ(SettingsStore::GetFloat("big"), inf);
    // The default passed is 1, so a NaN here shows that the entry was read and not replaced by the
    // default.
    EXPECT_TRUE(std::isnan(SettingsStore::GetFloat("old", 1)));
    EXPECT_EQ(SettingsStore::GetInt("i"), -2147483648);
    // Far too large, one past the largest int (2147483647), a fraction and a boolean. Unlike a
    // float out of range, these are neither clamped nor rounded: the key is simply absent after
    // the reload.
    for (const char* value : {"1e300", "2147483648", "1.5", "true"}) {
        testsupport::WriteFile(SettingsStore::FilePath(), std::string(R"({"version":1,"entries":{"i":{"type":"int","value":)") +
                                                              value + "}}}");
        ScopedConsoleCapture capture;
        SettingsStore::Reload();
        EXPECT_FALSE(SettingsStore::HasKey("i")) << value;
    }
}

TEST_F(SettingsStoreTest, MissingFileStartsEmptyQuietly) {
    ScopedConsoleCapture capture;
    // Does not fail when there is no file to remove, so the test does not depend on an earlier
    // save.
    std::filesystem::remove(SettingsStore::FilePath());
    SettingsStore::Reload();
    EXPECT_FALSE(SettingsStore::HasKey("anything"));
    EXPECT_TRUE(capture.Lines().empty());
}

// Does not use the fixture, because it starts and stops the engine itself with its own options.
TEST(ApplicationFoldersTest, RelativeFoldersBecomeAbsolute) {
    engine::LaunchOptions o;
    // The three inputs cover a trailing slash, a leading "./" and a ".." step. All are resolved
    // against the current directory, so "w/../writable" ends as cwd + "/writable".
    o.dataPath = "some/data/";
    o.packagedPath = "./packaged";
    o.writablePath = "w/../writable";
    engine::Engine::Initialize(o);
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(engine::Application::dataPath(), cwd + "/some/data");
    EXPECT_EQ(engine::Application::packagedDataPath(), cwd + "/packaged");
    EXPECT_EQ(engine::Application::writableDataPath(), cwd + "/writable");
    engine::Engine::Shutdown();
}
