/*
 * Tests the screen, random numbers, clipboard, packaged resources and trail renderer. Tests on the
 * fixture run in an engine launched at 2560x1440, and Restart begins a new session within a test.
 * The random and clipboard tests use static calls and need no engine.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "engine/core/Clipboard.h"
#include "engine/core/Console.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Screen.h"
#include "engine/core/TrailRenderer.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

class DeviceServicesTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        // The options are filled in before the base SetUp runs, so that the session it sets up
        // already has this launch size.
        options().screenWidth = 2560;
        options().screenHeight = 1440;
        EngineTest::SetUp();
    }
};

}  // namespace

TEST_F(DeviceServicesTest, ScreenStartsAtLaunchSizeAndRefusesEmptyModes) {
    EXPECT_EQ(Screen::width(), 2560);
    EXPECT_EQ(Screen::currentResolution().height, 1440);
    Screen::SetResolution(1280, 720, false);
    EXPECT_EQ(Screen::currentResolution().width, 1280);
    EXPECT_EQ(Screen::height(), 720);
    EXPECT_FALSE(Screen::fullScreen());
    {
        ScopedConsoleCapture capture;
        // A zero width refuses the whole call, not just the size: the `true` for full screen must
        // not take effect either, as the checks after the block show.
        Screen::SetResolution(0, 720, true);
        EXPECT_TRUE(capture.Contains(LogType::Warning, "refused 0x720"));
    }
    EXPECT_EQ(Screen::width(), 1280);
    EXPECT_FALSE(Screen::fullScreen());
    // A restart is a new device session: the launch size again.
    Restart();
    EXPECT_EQ(Screen::width(), 2560);
    EXPECT_EQ(Screen::sleepTimeout(), SleepTimeout::SystemSetting);
}

TEST(RandomTest, RangeStaysInBoundsAndCoversThem) {
    Random::InitState(42);
    std::set<int64_t> seen;
    for (int i = 0; i < 2000; ++i) {
        const int64_t v = Random::Range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
    }
    // The upper bound is exclusive, so Range(-2, 3) yields -2, -1, 0, 1 and 2. With 2000 draws,
    // missing one of the five is practically impossible.
    EXPECT_EQ(seen.size(), 5u);
    // An empty range returns its bound instead of failing.
    EXPECT_EQ(Random::Range(7, 7), 7);
    // The bounds are 64-bit, so INT_MAX + 1 is formed without overflow, and the range holds the
    // single value INT_MAX.
    EXPECT_EQ(Random::Range(int64_t{INT_MAX}, int64_t{INT_MAX} + 1), INT_MAX);
    for (int i = 0; i < 1000; ++i) {
        const float f = Random::value();
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
    }
}

TEST(RandomTest, SameSeedGivesSameSequence) {
    Random::InitState(7);
    const int64_t a = Random::Range(0, 1000000), b = Random::Range(0, 1000000);
    Random::InitState(7);
    EXPECT_EQ(Random::Range(0, 1000000), a);
    EXPECT_EQ(Random::Range(0, 1000000), b);
}

TEST(ClipboardTest, KeepsLastText) {
    Clipboard::SetText("first");
    Clipboard::SetText("\xE4\xB8\xAD second");
    EXPECT_EQ(Clipboard::text(), "\xE4\xB8\xAD second");
}

TEST_F(DeviceServicesTest, ResourcesLoadByNameFromPackagedFolder) {
    const auto resources = std::filesystem::path(Application::packagedDataPath()) / "Resources";
    testsupport::WriteFile(resources / "cacert.pem", "-----BEGIN CERTIFICATE-----\n");
    testsupport::WriteFile(resources / "ui" / "texts.txt", "hello");
    testsupport::WriteFile(resources / "ui" / "texts.json", "{}");  // .txt comes first
    // This file really exists one level above Resources, so the "../outside" and
    // "ui/../../outside" lookups below fail because they leave the folder, not because nothing is
    // there.
    testsupport::WriteFile(std::filesystem::path(Application::packagedDataPath()) / "outside.txt", "no");

    auto cert = Resources::Load("cacert");
    ASSERT_TRUE(cert);
    EXPECT_EQ(cert->GetName(), "cacert");
    EXPECT_EQ(cert->text(), "-----BEGIN CERTIFICATE-----\n");
    auto texts = Resources::Load("ui/texts");
    ASSERT_TRUE(texts);
    EXPECT_EQ(texts->GetName(), "texts");
    EXPECT_EQ(texts->text(), "hello");

    for (const char* name : {"missing", "", "../outside", "ui/../../outside", "/etc/hostname", "ui\\texts", "ui"})
        EXPECT_FALSE(Resources::Load(name)) << name;
}

TEST_F(DeviceServicesTest, TrailRecordsMovesWhileEnabled) {
    auto go = SceneObject::Create("comet");
    auto trail = go->AddComponent<TrailRenderer>();
    trail->time = 1.0f;
    Frame();
    // The first frame records the starting position, even though the object has not moved yet.
    EXPECT_EQ(trail->positionCount(), 1u);
    go->transform()->SetPosition({1, 0, 0});
    Frame();
    EXPECT_EQ(trail->positionCount(), 2u);
    EXPECT_EQ(trail->GetPosition(1), Vector3(1, 0, 0));
    Frame();  // not moved: no new point
    EXPECT_EQ(trail->positionCount(), 2u);

    trail->SetEnabled(false);
    go->transform()->SetPosition({2, 0, 0});
    Frame();
    EXPECT_EQ(trail->positionCount(), 2u);
    // Clearing works on a disabled trail too. The points recorded earlier had stayed until now.
    trail->Clear();
    EXPECT_EQ(trail->positionCount(), 0u);

    trail->SetEnabled(true);
    Frame();
    ASSERT_EQ(trail->positionCount(), 1u);
    // Three frames of 0.5 s outlast the 1 s lifetime, yet the count stays at one and does not drop
    // to zero.
    Frames(3, 0.5f);  // older points expire after `time` seconds
    EXPECT_EQ(trail->positionCount(), 1u);
}
