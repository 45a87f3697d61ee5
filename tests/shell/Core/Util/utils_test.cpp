/*
 * Covers the general Utils helpers along with NCounter and TrailController. Pure conversions such
 * as times, dates, packed positions and regular expressions are checked without a scene, mostly
 * from tables. The tests on UtilsSceneTest use the engine's screen, clipboard and objects, and
 * those about delays and trails advance time with Frame and Frames, so the frame in which
 * something happens can be pinned down.
 */
#include <gtest/gtest.h>

#include <climits>
#include <thread>

#include "Core/Util/NCounter.h"
#include "Core/Util/TrailController.h"
#include "Core/Util/Utils.h"
#include "engine/core/Console.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {
using UtilsSceneTest = testsupport::EngineTest;

// An empty component that gives a coroutine something to run on.
class Host : public GameComponent {};
}  // namespace

TEST(UtilsTest, TimeStrings) {
    struct Case {
        float seconds;
        const char* text;
    };
    // Fractions of a second are cut, not rounded: 59.9 shows 59. Hours neither wrap at 24 nor stop
    // at two digits, so 360000 s is 100:00:00.
    const Case cases[] = {
        {0, "00:00:00"},          {59.9f, "00:00:59"},    {60, "00:01:00"},      {3600, "01:00:00"},
        {3725.5f, "01:02:05"},    {36000, "10:00:00"},    {360000, "100:00:00"}, {86399, "23:59:59"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utils::GetTimeString(c.seconds), c.text) << c.seconds;
}

TEST(UtilsTest, DateStringsExactFormsWithoutBacktracking) {
    struct Case {
        const char* date;
        bool valid;
    };
    // A text is valid if one of several field orders reads it completely as a real date.
    // 12/31/2024 passes although there is no month 31, so month first is accepted as well. Fields
    // take as many digits as they can and never give one back.
    const Case cases[] = {
        {"29/02/2024", true},   // day first
        {"20240229", true},     // year first, eight digits
        {"29/02/2023", false},  // no such date
        {"2024-02-29", false},  // no form with dashes
        {"31/02/2024", false},  {"2/3/2024", true},      {"12/31/2024", true},  {"2024/2/29", true},
        {"1012024", true},      // greedy day-first fails (month 12, year 024); year first gives 1012-02-04
        // Seven digits with 22 third and fourth: day-first reads month 22 and fails, year first
        // reads 2022-12-1.
        {"2022121", true},
        // Only backtracking would read d=1 M=3 2024 here; greedy fields read 13 and fail.
        {"132024", false},
        {" 29/02/2024", false}, {"29/02/2024 ", false}, {"0/1/2024", false},   {"1/1/0000", false},
        {"", false},            {"29//02/2024", false}, {"290220245", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Utils::CheckDateString(c.date), c.valid) << '"' << c.date << '"';
}

TEST(UtilsTest, PositionsAndTexts) {
    // Three 16-bit fields are read, from bits 32, 16 and 0. They are unsigned, so 0xFFFF gives
    // 65535 and not -1, and the top 16 bits are ignored.
    const int64_t packed = (int64_t{0x7FFF} << 48) | (int64_t{3} << 32) | (int64_t{0xFFFF} << 16) | 5;
    EXPECT_EQ(Utils::GetPos(packed), Vector3(3, 65535, 5));
    EXPECT_EQ(Utils::GetIndexByPos(2, 7), (2 << 16) + 7);
    EXPECT_EQ(Utils::GetIndexByPos(0x8000, 0), int64_t{INT32_MIN});  // wraps in 32 bits, then widens
    EXPECT_EQ(Utils::GetIndexByPos(-1, 0), -65536);
    // The comparison is strict: a difference of 1.9 counts as equal, one of exactly 2 does not.
    EXPECT_TRUE(Utils::AngleEqual(10.0f, 11.9f));
    EXPECT_FALSE(Utils::AngleEqual(10.0f, 12.0f));
    // A space follows every number, the last one included.
    EXPECT_EQ(Utils::GetByteString(std::vector<uint8_t>{1, 20, 255}), "1 20 255 ");
    EXPECT_EQ(Utils::GetByteString({}), "");
    // Two decimals, halves away from zero on the shortest digits (2.675f is 2.67499995 in binary).
    const Vector3 poses[] = {{1, 2, 3}, {-0.5f, 0, 10.25f}, {0.125f, 2.675f, -0.125f}};
    // A comma stands before each vector, so the text starts with "[,". Halves go away from zero on
    // both sides: 0.125 becomes 0.13 and -0.125 becomes -0.13.
    EXPECT_EQ(Utils::ToString(poses), "[,(1.00, 2.00, 3.00),(-0.50, 0.00, 10.25),(0.13, 2.68, -0.13)]");
    EXPECT_EQ(Utils::ToString({}), "[]");
    // The final FF cannot occur in UTF-8 and comes back as U+FFFD, the bytes EF BF BD.
    const std::string bytes = "ok \xE4\xB8\xAD\xFF";
    EXPECT_EQ(Utils::ProtobuffToString(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())),
              "ok \xE4\xB8\xAD\xEF\xBF\xBD");
    EXPECT_TRUE(Utils::CreateIntList().empty());
    EXPECT_EQ(Utils::RevertToKeyCode(27), KeyCode::Escape);
    // A number without a named key is passed through unchanged.
    EXPECT_EQ(static_cast<int32_t>(Utils::RevertToKeyCode(9999)), 9999);
}

TEST(UtilsTest, RandomBoundsIncludedWithoutOverflow) {
    // A fixed seed makes the draws repeatable, so whether both ends turn up in 500 draws does not
    // vary from run to run.
    Random::InitState(1);
    bool sawMin = false, sawMax = false;
    for (int i = 0; i < 500; ++i) {
        const int32_t v = Utils::Random(-1, 1);
        ASSERT_GE(v, -1);
        ASSERT_LE(v, 1);
        sawMin |= v == -1;
        sawMax |= v == 1;
        ASSERT_EQ(Utils::Random(5, 5), 5);
        // Both bounds are included. Forming an exclusive upper bound as max + 1 in 32 bits would
        // overflow here.
        ASSERT_EQ(Utils::Random(INT32_MAX, INT32_MAX), INT32_MAX);
        ASSERT_EQ(Utils::Random(INT32_MIN, INT32_MIN), INT32_MIN);
        const float r = Utils::Range(4.0f);
        ASSERT_GE(r, 0.0f);
        ASSERT_LE(r, 4.0f);
    }
    EXPECT_TRUE(sawMin && sawMax);
    EXPECT_EQ(Utils::Random(INT32_MAX - 1, INT32_MAX) >= INT32_MAX - 1, true);
}

TEST(UtilsTest, LanguageMapping) {
    struct Case {
        SystemLanguage language;
        int32_t index;
    };
    // The general and the simplified Chinese value share index 2; languages without an index give
    // -1.
    const Case cases[] = {
        {SystemLanguage::English, 0},           {SystemLanguage::ChineseTraditional, 1},
        {SystemLanguage::Chinese, 2},           {SystemLanguage::ChineseSimplified, 2},
        {SystemLanguage::Vietnamese, 3},        {SystemLanguage::Japanese, 4},
        {SystemLanguage::French, -1},           {SystemLanguage::Unknown, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(Utils::LanguageTypeConvert(c.language), c.index);
}

TEST(UtilsTest, RegexMatchesAllOccurrences) {
    const auto matches = Utils::RegaxMatches("a1 b22 c333", "([a-z])(\\d+)");
    ASSERT_EQ(matches.size(), 3u);
    EXPECT_EQ(matches[1].Value, "b22");
    // "a1 " takes positions 0 to 2, so the second match starts at 3.
    EXPECT_EQ(matches[1].Index, 3u);
    // Groups begins with the whole match, then the bracketed groups in order.
    EXPECT_EQ(matches[2].Groups, (std::vector<std::string>{"c333", "c", "333"}));
    EXPECT_TRUE(Utils::RegaxMatches("abc", "\\d").empty());
    EXPECT_THROW(Utils::RegaxMatches("abc", "(unclosed"), ArgumentException);
    // Letters, digits and spaces of every script, as in the class library.
    auto values = [](const std::vector<Utils::RegexMatch>& ms) {
        std::vector<std::string> out;
        for (const auto& m : ms) out.push_back(m.Value);
        return out;
    };
    EXPECT_EQ(values(Utils::RegaxMatches("Ça va, naïve façade! 日本語 ok_1", "\\w+")),
              (std::vector<std::string>{"Ça", "va", "naïve", "façade", "日本語", "ok_1"}));
    EXPECT_EQ(values(Utils::RegaxMatches("\u0663\u0664 and 12", "\\d+")), (std::vector<std::string>{"\u0663\u0664", "12"}));
    EXPECT_EQ(Utils::RegaxMatches("a\u3000b\u00A0c", "\\s").size(), 2u);
    // Long inputs neither overflow the stack nor lose matches; an empty match steps over a
    // whole character.
    const std::string longInput(200000, 'a');
    const auto whole = Utils::RegaxMatches(longInput + "b", "(a|b)*");
    ASSERT_FALSE(whole.empty());
    // Only the first match is compared, because a starred pattern can also match the empty text at
    // the end.
    EXPECT_EQ(whole[0].Value.size(), longInput.size() + 1);
    const auto empties = Utils::RegaxMatches("\xC3\xA9x", "y?");
    // The empty matches are at 0, 2 and 3. Index counts bytes, and é takes two of them, so no
    // match falls on byte 1.
    ASSERT_EQ(empties.size(), 3u);
    EXPECT_EQ(empties[1].Index, 2u);
    const auto optional = Utils::RegaxMatches("ab", "(a)|(b)");
    ASSERT_EQ(optional.size(), 2u);
    // A group that took no part keeps its place as empty text, so group numbers stay the same from
    // match to match.
    EXPECT_EQ(optional[0].Groups, (std::vector<std::string>{"a", "a", ""}));
    EXPECT_EQ(optional[1].Groups, (std::vector<std::string>{"b", "", "b"}));
}

TEST_F(UtilsSceneTest, ClipboardCopyLogsAndStores) {
    ScopedConsoleCapture capture;
    Utils::CopyTextToClipboard("code-42");
    EXPECT_TRUE(capture.Contains(LogType::Log, "code-42已添加到剪贴板"));
    EXPECT_EQ(Utils::GetTextFromClipboard(), "code-42");
}

TEST_F(UtilsSceneTest, QualityLevelsScaleTheRecordedScreen) {
    struct Case {
        int w, h, level;
        int fps, outW, outH;  // fps -1: nothing changes
    };
    // Both sides shrink by one factor: 2560x1440 at level 2 is multiplied by 3/4, 2340x1080 by
    // 2/3. 1280x600 keeps its size at level 3, but the frame rate still drops to 30. Levels 0 and
    // 4 change nothing.
    const Case cases[] = {
        {2560, 1440, 2, 60, 1920, 1080}, {2560, 1440, 3, 30, 1280, 720}, {2340, 1080, 2, 60, 1560, 720},
        {1280, 600, 3, 30, 1280, 600},   {2560, 1440, 1, 60, 2560, 1440}, {1131, 1131, 2, 60, 1080, 1080},
        {2560, 1440, 0, -1, 0, 0},       {2560, 1440, 4, -1, 0, 0},
    };
    for (const auto& c : cases) {
        Screen::SetResolution(c.w, c.h, true);
        // Must run between the two SetResolution calls: it records the size that SetQuality later
        // scales, not the 800x400 set next.
        Utils::InitDeviceInfo();
        Screen::SetResolution(800, 400, false);  // the level works from the recorded size
        Application::SetTargetFrameRate(-1);
        ScopedConsoleCapture capture;
        Utils::SetQuality(c.level);
        if (c.fps < 0) {
            EXPECT_EQ(Application::targetFrameRate(), -1) << c.level;
            EXPECT_EQ(Screen::width(), 800);
            EXPECT_FALSE(Screen::fullScreen());
            EXPECT_TRUE(capture.Lines().empty());
            continue;
        }
        EXPECT_EQ(Application::targetFrameRate(), c.fps) << c.w << "x" << c.h << " level " << c.level;
        EXPECT_EQ(Screen::width(), c.outW) << c.w << "x" << c.h << " level " << c.level;
        EXPECT_EQ(Screen::height(), c.outH) << c.w << "x" << c.h << " level " << c.level;
        EXPECT_TRUE(Screen::fullScreen());
        EXPECT_TRUE(capture.Contains(LogType::Log, std::to_string(c.outW) + "x" + std::to_string(c.outH)));
    }
}

TEST_F(UtilsSceneTest, SceneObjectHelpers) {
    auto parent = SceneObject::Create("parent");
    auto child = SceneObject::Create("child");
    parent->transform()->SetPosition({10, 0, 0});
    child->transform()->SetPosition({3, 4, 0});

    // With true the world position is kept, so under the parent at x = 10 the child's local x
    // becomes -7.
    Utils::AddChild(parent->transform(), child->transform(), true);
    EXPECT_EQ(child->transform()->parent(), parent->transform());
    EXPECT_EQ(child->transform()->position(), Vector3(3, 4, 0));
    Utils::AddChild(nullptr, child->transform(), false);  // missing parent: nothing
    EXPECT_EQ(child->transform()->parent(), parent->transform());
    auto other = SceneObject::Create("other");
    other->transform()->SetPosition({1, 1, 1});
    Utils::AddChild(parent->transform(), other->transform(), false);
    // With false the old position (1, 1, 1) is given up and the object lands on its parent.
    EXPECT_EQ(other->transform()->localPosition(), Vector3::zero());

    Utils::SetActiveSafe(child, false);
    EXPECT_FALSE(child->activeSelf());
    Utils::SetActiveSafe(nullptr, true);

    EXPECT_FALSE(Utils::IsNull(child));
    EXPECT_TRUE(Utils::IsNull(nullptr));
    Utils::Destroy(child);
    // The object counts as null right after Destroy, before another frame has run.
    EXPECT_TRUE(Utils::IsNull(child));
    Utils::Destroy(child);  // twice: harmless
    Frame();
}

TEST_F(UtilsSceneTest, OneShotDelayWaitsGameTimeThenOneFrame) {
    auto host = SceneObject::Create("host")->AddComponent<Host>();
    int calls = 0;
    double firedAt = -1;
    host->StartCoroutine(Utils::timeOnce(0.5f, [&] {
        ++calls;
        firedAt = Time::time();
    }));
    Time::SetTimeScale(0.5f);  // game time runs at half speed: 0.5 s take 1 s of frames
    // 59 frames of 1/60 s at half speed are about 0.492 s of game time, just short of the delay.
    // Three more make about 0.517 s, which also leaves room for the extra frame.
    Frames(59, 1.0f / 60);
    EXPECT_EQ(calls, 0);
    Frames(3, 1.0f / 60);
    EXPECT_EQ(calls, 1);
    EXPECT_GE(firedAt, 0.5);
    Frames(60, 1.0f / 60);
    EXPECT_EQ(calls, 1);
    host->StartCoroutine(Utils::timeOnce(0, nullptr));  // no callback: nothing happens
    Frames(3);
}

TEST(NCounterTest, TriggersOnceWhenTheCountRunsOut) {
    int fired = 0;
    Utils::NCounter counter(3, [&] { ++fired; });
    counter.Increment();
    counter.Increment();
    EXPECT_EQ(fired, 0);
    counter.Increment();
    EXPECT_EQ(fired, 1);
    counter.Increment();
    EXPECT_EQ(fired, 1);
    // Counting goes on below zero: 3, 2, 1, 0, -1. The callback belongs to the step that reaches
    // exactly 0, so it cannot run twice.
    EXPECT_EQ(counter.count(), -1);

    int never = 0;
    // Starting at 0, the first step already goes to -1, so zero is never reached by counting down.
    Utils::NCounter zero(0, [&] { ++never; });
    for (int i = 0; i < 5; ++i) zero.Increment();
    EXPECT_EQ(never, 0);
    Utils::NCounter empty(1, nullptr);
    empty.Increment();  // no callback at all
}

// Four threads each add 200 callbacks and remove 100 of their own, which leaves 4 * 100 = 400 for
// the single trigger. A lost update in the shared list would change that number.
TEST(NCounterTest, CallbacksAddAndRemoveFromSeveralThreads) {
    int fired = 0;
    Utils::NCounter counter(1, nullptr);
    std::vector<std::thread> threads;
    std::vector<int64_t> tokens[4];
    // t is captured by value because the loop changes it while threads run. Each thread writes
    // only to its own token vector, so the tokens need no lock.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) tokens[t].push_back(counter.AddOnCountTriggered([&fired] { ++fired; }));
            for (int i = 0; i < 100; ++i) EXPECT_TRUE(counter.RemoveOnCountTriggered(tokens[t][static_cast<size_t>(i)]));
        });
    // The tokens and fired are plain data; they are read, and the callbacks run, only after all
    // threads have ended.
    for (auto& th : threads) th.join();
    // A token works once: its callback was already removed by the first thread.
    EXPECT_FALSE(counter.RemoveOnCountTriggered(tokens[0][0]));
    counter.Increment();
    EXPECT_EQ(fired, 400);
}

TEST_F(UtilsSceneTest, TrailReappearsOnSecondFrameAfterReEnable) {
    auto go = SceneObject::Create("bullet");
    auto trail = go->AddComponent<TrailRenderer>();
    auto controller = go->AddComponent<TrailController>();
    controller->mRender = trail;
    Frames(2);
    go->transform()->SetPosition({1, 0, 0});
    Frame();
    ASSERT_GT(trail->positionCount(), 0u);

    // Deactivation empties the trail, turns the renderer off and sets mCalac, which marks that the
    // trail still has to be brought back.
    go->SetActive(false);
    EXPECT_TRUE(controller->mCalac);
    EXPECT_EQ(trail->positionCount(), 0u);
    EXPECT_FALSE(trail->enabled());
    // Moved while inactive. A renderer that kept its old points would draw a line from x = 1 to x
    // = 50.
    go->transform()->SetPosition({50, 0, 0});
    go->SetActive(true);
    // In the first frame after activation the renderer stays off; the second turns it on and
    // clears mCalac, and the third records the first new point.
    Frame();
    EXPECT_FALSE(trail->enabled());
    EXPECT_EQ(trail->positionCount(), 0u);
    Frame();
    EXPECT_TRUE(trail->enabled());
    EXPECT_FALSE(controller->mCalac);
    Frame();
    ASSERT_EQ(trail->positionCount(), 1u);  // starts where the object is now, no streak
    EXPECT_EQ(trail->GetPosition(0), Vector3(50, 0, 0));
}
