#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Notify/NotifyMgr.h"
#include "Core/UIComponent/TextChangeScale.h"
#include "Core/UIComponent/TextLanguage.h"
#include "Core/UIComponent/TextMeshLanguage.h"
#include "UiComponentTest.h"
#include "engine/core/Console.h"
#include "engine/core/Time.h"

using namespace engine;
using namespace engine::ui;

namespace {

using Lists = std::vector<std::string>;

class TextsTest : public uicomp::UiComponentTest {
protected:
    // A label of type L with the language component C beside it, woken with `list` in place.
    template <class L, class C>
    Ref<C> MakeLanguageLabel(const std::string& name, Lists list) {
        auto go = Element(name, {0, 0, 300, 40}, {}, false);
        go->AddComponent<L>()->SetText("design text");
        auto c = go->AddComponent<C>();
        c->mLanguageTextLst = std::move(list);
        go->SetActive(true);
        return c;
    }
    // Frames long enough for the event bus's fixed step.
    static void DispatchFrame() { Frame(0.05f); }
};

// The text of the component's label (the label it found, readable after a destroy).
template <class C>
std::string Shown(const Ref<C>& c) {
    if (c->mText.IsSet()) return c->mText->text();
    return c->sceneObject()->template GetComponent<TextGraphic>()->text();
}

}  // namespace

TEST_F(TextsTest, BothLabelsShowTheThirdEntryOrNothing) {
    EXPECT_EQ(TextLanguage::LanguageIndex(), 2);
    const struct {
        Lists list;
        std::string shown;
    } cases[] = {
        {{}, ""},
        {{"English", "繁體"}, ""},
        {{"English", "繁體", "简体"}, "简体"},
        {{"English", "繁體", "简体", "Tiếng Việt", "日本語"}, "简体"},
    };
    for (const auto& c : cases) {
        auto plain = MakeLanguageLabel<Text, TextLanguage>("Plain", c.list);
        auto rich = MakeLanguageLabel<RichTextLabel, TextMeshLanguage>("Rich", c.list);
        EXPECT_EQ(Shown(plain), "design text") << "the entry is shown from the first frame";
        Frame();
        EXPECT_EQ(Shown(plain), c.shown) << c.list.size() << " entries";
        EXPECT_EQ(Shown(rich), c.shown) << c.list.size() << " entries";
        EXPECT_EQ(plain->getLanguageType(-1), "");
        EXPECT_EQ(plain->getLanguageType(static_cast<int>(c.list.size())), "");
        DestroyImmediate(plain->sceneObject());
        DestroyImmediate(rich->sceneObject());
    }
}

TEST_F(TextsTest, LanguageChangeRefreshesEveryLivingComponentOnly) {
    auto a = MakeLanguageLabel<Text, TextLanguage>("A", {"a0", "a1", "a2"});
    auto b = MakeLanguageLabel<RichTextLabel, TextMeshLanguage>("B", {"b0", "b1", "b2"});
    auto gone = MakeLanguageLabel<Text, TextLanguage>("Gone", {"g0", "g1", "g2"});
    // Without a label there is nothing to show, and nothing fails.
    auto bare = SceneObject::Create("Bare")->AddComponent<TextLanguage>();
    bare->mLanguageTextLst = {"x", "y", "z"};
    ScopedConsoleCapture console;
    Frame();
    EXPECT_EQ(Shown(a), "a2");
    EXPECT_EQ(Shown(b), "b2");
    EXPECT_EQ(NotifyMgr::GetInstance()->ListenerCount(GameEvent::LanguageChanged), 4u);

    Destroy(gone->sceneObject());
    Frame();
    EXPECT_EQ(NotifyMgr::GetInstance()->ListenerCount(GameEvent::LanguageChanged), 3u);
    // The game logic swaps the translations and announces the change.
    a->mLanguageTextLst[2] = "A2";
    b->mLanguageTextLst[2] = "B2";
    gone->mLanguageTextLst[2] = "G2";
    NotifyMgr::GetInstance()->SendMsg(GameEvent::LanguageChanged, {std::string("ignored")});
    EXPECT_EQ(Shown(a), "a2") << "queued until the next fixed step";
    DispatchFrame();
    EXPECT_EQ(Shown(a), "A2");
    EXPECT_EQ(Shown(b), "B2");
    EXPECT_EQ(Shown(gone), "g2") << "a destroyed component is not called";
    EXPECT_EQ(console.Count(LogType::Error), 0u);
    EXPECT_EQ(console.Count(LogType::Exception), 0u);
}

TEST_F(TextsTest, ComponentDestroyedBeforeTheDispatchIsNotCalled) {
    auto a = MakeLanguageLabel<Text, TextLanguage>("A", {"a0", "a1", "a2"});
    Frame();
    a->mLanguageTextLst[2] = "A2";
    // The component alone (its label stays) is destroyed between frames while the message
    // waits: it tests as destroyed at once, but its registration goes only when the destroy is
    // carried out, after the next fixed step.
    NotifyMgr::GetInstance()->SendMsg(GameEvent::LanguageChanged);
    Destroy(a);
    DispatchFrame();
    DispatchFrame();
    EXPECT_EQ(Shown(a), "a2");
    EXPECT_EQ(NotifyMgr::GetInstance()->ListenerCount(GameEvent::LanguageChanged), 0u);
}

namespace {

class TextChangeScaleTest : public uicomp::UiComponentTest {
protected:
    void SetUp() override {
        UiComponentTest::SetUp();
        auto go = Element("Title", {0, 0, 300, 40});
        label = go->AddComponent<Text>();
        label->SetText("old");
        scaler = go->AddComponent<TextChangeScale>();
        scaler->mText = label;
        Frame();
    }
    Vector3 scale() const { return scaler->transform()->localScale(); }
    Ref<Text> label;
    Ref<TextChangeScale> scaler;
};

// 1 -> 1.3 -> 1 over `length` seconds.
AnimationCurve Pop(float length) {
    return AnimationCurve({Keyframe(0, 1), Keyframe(length / 2, 1.3f), Keyframe(length, 1)});
}

}  // namespace

TEST_F(TextChangeScaleTest, SwapsTheTextInTheFirstFrameAtOrAfterChangeTime) {
    scaler->mCurve = Pop(0.5f);
    ASSERT_EQ(scaler->mChangeTime, 0.3f);
    scaler->ChangeScale("new");
    // Steps of 1/16 s: 0.25 is before the change time, 0.3125 the first frame after it; the
    // eighth frame lands on the curve's end exactly.
    for (int frame = 1; frame <= 8; ++frame) {
        Frame(0.0625f);
        const float t = 0.0625f * static_cast<float>(frame);
        EXPECT_EQ(label->text(), t >= 0.3f ? "new" : "old") << "t=" << t;
        EXPECT_EQ(scale(), Vector3::one() * scaler->mCurve.Evaluate(t)) << "t=" << t;
        EXPECT_EQ(scaler->inChange(), frame < 8) << "t=" << t;
    }
    EXPECT_EQ(scale(), Vector3::one());
    // A frame that overshoots the end applies the curve at its end.
    scaler->ChangeScale("again");
    Frames(2, 0.3f);
    EXPECT_EQ(label->text(), "again");
    EXPECT_EQ(scale(), Vector3::one());
    EXPECT_FALSE(scaler->inChange());
}

TEST_F(TextChangeScaleTest, ShortCurveNeverSwapsAndFrozenTimeNeverAdvances) {
    scaler->mCurve = Pop(0.25f);
    scaler->ChangeScale("new");
    Frames(10, 0.1f);
    EXPECT_FALSE(scaler->inChange());
    EXPECT_EQ(label->text(), "old") << "the animation ended before the change time";

    scaler->mCurve = Pop(0.5f);
    Time::SetTimeScale(0);
    scaler->ChangeScale("new");
    Frames(20, 0.1f);
    EXPECT_TRUE(scaler->inChange());
    EXPECT_EQ(label->text(), "old");
    EXPECT_EQ(scale(), Vector3::one() * scaler->mCurve.Evaluate(0));
    Time::SetTimeScale(1);
    Frames(5, 0.1f);
    EXPECT_EQ(label->text(), "new");
}

TEST_F(TextChangeScaleTest, RestartAndCurveWithoutKeys) {
    scaler->mCurve = Pop(0.5f);
    scaler->ChangeScale("first");
    Frames(4, 0.1f);
    EXPECT_EQ(label->text(), "first");
    // A call while it runs starts over, and swaps again at the change time.
    scaler->ChangeScale("second");
    Frame(0.1f);
    EXPECT_EQ(label->text(), "first");
    EXPECT_EQ(scale(), Vector3::one() * scaler->mCurve.Evaluate(0.1f));
    Frames(2, 0.1f);
    EXPECT_EQ(label->text(), "second");

    Frames(5, 0.1f);
    scaler->mCurve = AnimationCurve();
    EXPECT_THROW(scaler->ChangeScale("third"), InvalidOperationException);
    Frames(5, 0.1f);
    EXPECT_FALSE(scaler->inChange());
    EXPECT_EQ(label->text(), "second");
}
