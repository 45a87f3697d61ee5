// A scaling press button (ButtonScale) with a fading highlight for delayed clicks: when a
// release queues the delayed click, mTargetImage's object is shown in mSourceColor (the image's
// colour at the first frame); while the click waits, the image's alpha follows ClickAlphaCurve
// over the accumulated wait; in the frame the click fires the image is hidden. Enabling hides
// it. Without mTargetImage only the highlight is skipped. Main thread only.
#pragma once

#include "Core/UIComponent/ButtonScale.h"
#include "engine/ui/Image.h"

class ButtonScaleAlpha : public ButtonScale {
public:
    engine::ui::AnimationCurve ClickAlphaCurve;
    engine::Ref<engine::ui::Image> mTargetImage;  // the highlight; may be unset
    engine::ui::Color mSourceColor = engine::ui::Color::white();
    engine::ui::Color mCurColor = engine::ui::Color::white();

    float GetAlpha(float time) const { return ClickAlphaCurve.Evaluate(time); }

protected:
    void onStart() override;
    void onEnable() override;
    bool HandleClickTask() override;
    bool BeginClickTask() override;
};
