// The demo's own glue, placed by the scene description like the components it shows: it
// attaches the game logic's callbacks to the buttons, forwarders, texts and joystick, and
// writes what they report into the panel's labels and the console. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "Core/UIComponent/ButtonMove.h"
#include "Core/UIComponent/ButtonScaleAlpha.h"
#include "Core/UIComponent/Joystick.h"
#include "Core/UIComponent/TextChangeScale.h"
#include "Core/UIComponent/TextLanguage.h"
#include "Core/UIComponent/TextMeshLanguage.h"
#include "KQFramework/Tools/ButtonExt.h"
#include "KQFramework/Tools/ButtonExt2.h"
#include "KQFramework/Tools/DragHander.h"
#include "KQFramework/Tools/DragSlider.h"
#include "KQFramework/Tools/PointerDownHander.h"
#include "KQFramework/Tools/PointerUpHander.h"
#include "KQFramework/Tools/ToggleExt.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

class DemoPanel : public engine::GameComponent {
public:
    // Registers DemoPanel and TouchAreaFilter with the component registry.
    static void Register();
    // A white disc, or a ring of the given width, with a soft edge; images tint it.
    static engine::Ref<engine::ui::Sprite> Disc(const char* name, int size, float ringWidth);

    engine::Ref<ButtonScale> mScale;
    engine::Ref<ButtonMove> mMove;
    engine::Ref<ButtonScaleAlpha> mDelayed;
    engine::Ref<ButtonExt2> mStandard;
    engine::Ref<ButtonExt> mRound;
    engine::Ref<ButtonExt> mLanguage;
    engine::Ref<engine::ui::Text> mScaleCount, mMoveCount, mDelayedCount, mStandardCount;
    engine::Ref<TextChangeScale> mHeadline;
    engine::Ref<TextLanguage> mGreeting;
    engine::Ref<TextMeshLanguage> mHint;
    engine::Ref<ToggleExt> mMusic;
    engine::Ref<engine::ui::Text> mMusicLabel;
    engine::Ref<engine::ui::Slider> mVolumeSlider;
    engine::Ref<DragSlider> mVolume;
    engine::Ref<engine::ui::Text> mVolumeLabel;
    engine::Ref<PointerDownHander> mPadDown;
    engine::Ref<PointerUpHander> mPadUp;
    engine::Ref<DragHander> mPadDrag;
    engine::Ref<engine::ui::Text> mPadLabel;
    engine::Ref<engine::ui::RectTransform> mPadMarker;
    engine::Ref<Joystick> mJoystick;
    engine::Ref<engine::ui::Text> mJoystickLabel;
    engine::Ref<engine::ui::Image> mJoystickBack, mJoystickKnob;
    engine::Ref<engine::ui::Text> mLog;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Report(const std::string& line);
    void Count(const engine::Ref<engine::ui::Text>& label, int& count, const char* what);

    int mScaleClicks = 0, mMoveClicks = 0, mDelayedClicks = 0, mStandardClicks = 0, mRounds = 1, mTable = 0;
    std::vector<std::string> mLines;  // what the log label shows the end of
};
