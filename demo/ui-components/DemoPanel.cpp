/*
 * Connects the demo's controls to handlers that update labels and log what happened. Register
 * makes the panel and the joystick's hit filter known by name and has to run before the scene is
 * built; Start then attaches the handlers to the controls held in the panel's fields. Clicks on
 * the four counted buttons pass through Count into Report, which keeps the history and shows its
 * tail in the log label; single events elsewhere call Report directly, while continuous input
 * stays out of that label. Disc draws the joystick's sprites and also serves main.cpp for its
 * pointer marker.
 */
#include "DemoPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Core/Notify/NotifyMgr.h"
#include "engine/core/Console.h"
#include "engine/ui/ComponentRegistry.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Sprite.h"

using engine::Ref;
using engine::Vector2;
using namespace engine::ui;

namespace {

// Keeps the joystick's wide hit area to its touch area (the joystick's parent), so that presses
// elsewhere reach the other controls.
class TouchAreaFilter : public engine::GameComponent, public ICanvasRaycastFilter {
public:
    bool IsRaycastLocationValid(Vector2 screenPoint, const Ref<Camera>& camera) override {
        auto self = RectTransform::Of(*this);
        // Tests the parent's rectangle rather than this object's own; without a RectTransform the
        // point is rejected.
        return self && RectTransformUtility::RectangleContainsScreenPoint(self->parentRect(), screenPoint, camera);
    }
};

// Rounds to the given number of decimals: 45.6 gives "46", and with one decimal 3.14 gives "3.1".
// snprintf cuts the text at 31 characters, so a huge value loses its tail instead of overrunning
// the buffer.
std::string Fixed(float v, int decimals = 0) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v));
    return buf;
}

// Translation tables the language button cycles through (the scene holds the first); the labels
// show entry 2, the text-table index of the shell's language, of whichever table is loaded.
const std::vector<std::vector<std::string>> kGreetings = {
    {"Welcome", "歡迎", "欢迎来到游戏", "Chào mừng", "ようこそ"},
    {"Welcome", "歡迎", "今日任务已刷新", "Chào mừng", "ようこそ"},
    {"Welcome", "歡迎", "祝你玩得开心", "Chào mừng", "ようこそ"},
};
// Indexed with the same mTable as kGreetings, so it needs at least as many rows; a table added
// there needs its partner here.
const std::vector<std::vector<std::string>> kHints = {
    {"", "", "<b>提示</b>: 按住按钮看<color=orange>动画</color>"},
    {"", "", "<b>提示</b>: 拖动<color=#7FDBFF>摇杆</color>移动角色"},
    {"", "", "<b>提示</b>: 切换<color=lime>音乐</color>与音量"},
};

}  // namespace

// Alpha comes from each pixel's distance d to the centre. For size 128 and ringWidth 10, c is
// 63.5: alpha is 0.2 up to d = 53.5, climbs to 1 at 54.5, stays there until 62.5 and fades to 0 at
// 63.5. The inside of a ring is therefore faint, not empty. A ringWidth of 0 gives a solid disc.
Ref<Sprite> DemoPanel::Disc(const char* name, int size, float ringWidth) {
    UiImage pixels(size, size);
    // Pixel centres run from 0 to size - 1, so the middle of an even size falls between two
    // pixels.
    const float c = (static_cast<float>(size) - 1) / 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(static_cast<float>(x) - c, static_cast<float>(y) - c);
            float a = std::clamp(c - d, 0.0f, 1.0f);
            if (ringWidth > 0) a *= std::clamp(d - (c - ringWidth), 0.0f, 1.0f) * 0.8f + 0.2f;
            pixels.SetPixel(x, y, {1, 1, 1, a});
        }
    return Sprite::Create(name, std::move(pixels));
}

void DemoPanel::Register() {
    ComponentRegistry::Register<TouchAreaFilter>("TouchAreaFilter");
    ComponentRegistry::Register<DemoPanel>("DemoPanel")
        .Field("mScale", &DemoPanel::mScale)
        .Field("mMove", &DemoPanel::mMove)
        .Field("mDelayed", &DemoPanel::mDelayed)
        .Field("mStandard", &DemoPanel::mStandard)
        .Field("mRound", &DemoPanel::mRound)
        .Field("mLanguage", &DemoPanel::mLanguage)
        .Field("mScaleCount", &DemoPanel::mScaleCount)
        .Field("mMoveCount", &DemoPanel::mMoveCount)
        .Field("mDelayedCount", &DemoPanel::mDelayedCount)
        .Field("mStandardCount", &DemoPanel::mStandardCount)
        .Field("mHeadline", &DemoPanel::mHeadline)
        .Field("mGreeting", &DemoPanel::mGreeting)
        .Field("mHint", &DemoPanel::mHint)
        .Field("mMusic", &DemoPanel::mMusic)
        .Field("mMusicLabel", &DemoPanel::mMusicLabel)
        .Field("mVolumeSlider", &DemoPanel::mVolumeSlider)
        .Field("mVolume", &DemoPanel::mVolume)
        .Field("mVolumeLabel", &DemoPanel::mVolumeLabel)
        .Field("mPadDown", &DemoPanel::mPadDown)
        .Field("mPadUp", &DemoPanel::mPadUp)
        .Field("mPadDrag", &DemoPanel::mPadDrag)
        .Field("mPadLabel", &DemoPanel::mPadLabel)
        .Field("mPadMarker", &DemoPanel::mPadMarker)
        .Field("mJoystick", &DemoPanel::mJoystick)
        .Field("mJoystickLabel", &DemoPanel::mJoystickLabel)
        .Field("mJoystickBack", &DemoPanel::mJoystickBack)
        .Field("mJoystickKnob", &DemoPanel::mJoystickKnob)
        .Field("mLog", &DemoPanel::mLog);
}

// The line reaches the console and the history even when no log label is set.
void DemoPanel::Report(const std::string& line) {
    engine::Debug::Log("[ui-components] " + line);
    mLines.push_back(line);
    if (!mLog) return;
    std::string text;
    // Shows at most the last six lines: with 8 stored, first is 2. The size test comes first
    // because the subtraction is unsigned and would wrap for a shorter history.
    const size_t first = mLines.size() > 6 ? mLines.size() - 6 : 0;
    for (size_t i = first; i < mLines.size(); ++i) text += (i > first ? "\n" : "") + mLines[i];
    mLog->SetText(text);
}

// count refers to the panel's own counter, which advances even when the label is null.
void DemoPanel::Count(const Ref<Text>& label, int& count, const char* what) {
    ++count;
    if (label) label->SetText("clicks: " + std::to_string(count));
    Report(std::string(what) + " clicked (" + std::to_string(count) + ")");
}

// The controls are used here without a null test, so the scene must supply them; the click-count
// labels and the log label may be left out.
void DemoPanel::Start() {
    // Callbacks capture a handle to the panel: they may outlive it.
    auto self = engine::RefTo(this);
    mScale->OnClickEvent.AddListener([self] { self->Count(self->mScaleCount, self->mScaleClicks, "ButtonScale"); });
    mMove->OnClickEvent.AddListener([self] { self->Count(self->mMoveCount, self->mMoveClicks, "ButtonMove"); });
    mDelayed->OnClickEvent.AddListener(
        [self] { self->Count(self->mDelayedCount, self->mDelayedClicks, "ButtonScaleAlpha (delayed)"); });
    mStandard->onClick = [self] { self->Count(self->mStandardCount, self->mStandardClicks, "Button through the overlay"); };
    mRound->onClick = [self] {
        // mRounds starts at 1 and is raised before use, so the first click shows round 2.
        const std::string next = "第 " + std::to_string(++self->mRounds) + " 关";
        self->mHeadline->ChangeScale(next);
        self->Report("TextChangeScale: " + next);
    };
    mLanguage->onClick = [self] {
        // Wraps around: with three tables the index goes 0, 1, 2, 0.
        self->mTable = (self->mTable + 1) % static_cast<int>(kGreetings.size());
        self->mGreeting->mLanguageTextLst = kGreetings[static_cast<size_t>(self->mTable)];
        self->mHint->mLanguageTextLst = kHints[static_cast<size_t>(self->mTable)];
        // Sent after both labels have their new tables, so that a label refreshing on this message
        // reads the new texts.
        NotifyMgr::GetInstance()->SendMsg(GameEvent::LanguageChanged);
        self->Report("LanguageChanged sent (table " + std::to_string(self->mTable + 1) + ")");
    };

    mMusic->OnValueChange = [self](bool on) {
        self->mMusicLabel->SetText(on ? "音乐: 开" : "音乐: 关");
        self->Report(std::string("ToggleExt: ") + (on ? "on" : "off"));
    };
    mVolume->mAction = [self] {
        // The action carries no value, so it is read from the slider: 0.256 becomes "26%".
        const std::string percent = Fixed(self->mVolumeSlider->value() * 100) + "%";
        self->mVolumeLabel->SetText("音量: " + percent);
        engine::Debug::Log("[ui-components] DragSlider: " + percent);  // one per change: console only
    };

    mPadDown->mAction = [self](PointerEventData& e) {
        self->mPadLabel->SetText("down at " + Fixed(e.position.x) + ", " + Fixed(e.position.y));
        self->Report("PointerDownHander");
    };
    mPadUp->mAction = [self](PointerEventData&) { self->Report("PointerUpHander"); };
    mPadDrag->mAction = [self](PointerEventData& e, int phase) {
        // phase is used directly as the index, so it must be 0, 1 or 2.
        static const char* const kPhases[] = {"begin", "drag", "end"};
        self->mPadLabel->SetText(std::string("DragHander ") + kPhases[phase] + "  Δ " + Fixed(e.delta.x) + ", " +
                                 Fixed(e.delta.y));
        Vector2 local;
        auto pad = self->mPadMarker->parentRect();
        // The marker moves only when the conversion into its parent's space succeeds; otherwise it
        // keeps its place.
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(pad, e.position, e.pressEventCamera, local))
            self->mPadMarker->SetAnchoredPosition(local);
        // Phase 1 repeats during a drag and would push the other lines out of the six-line log.
        if (phase != 1) self->Report(std::string("DragHander ") + kPhases[phase]);
    };

    mJoystickBack->SetSprite(Disc("joystick base", 128, 10));
    mJoystickKnob->SetSprite(Disc("joystick knob", 64, 0));
    mJoystick->mDragAction = [self](Vector2 d) {
        // A d of (3, 4) reads as (3, 4) with |d| = 5.0.
        self->mJoystickLabel->SetText("摇杆: (" + Fixed(d.x) + ", " + Fixed(d.y) + ")  |d| = " + Fixed(d.magnitude(), 1));
    };
    mJoystick->mPointUpAction = [self] {
        self->mJoystickLabel->SetText("摇杆: 松开");
        self->Report("Joystick released");
    };
}

void DemoPanel::OnDestroy() {
    // The toggle keeps its callback when it is destroyed; this one holds the panel, which holds
    // the toggle, so the pair would keep each other alive.
    if (mMusic.IsSet()) mMusic->OnValueChange = nullptr;
}
