// Swaps a label's text in the middle of a scale animation: ChangeScale(content) plays mCurve
// (scale factor over time, its last key's time the length) on the component's own transform in
// game time, and sets mText's text to `content` in the first frame at or after mChangeTime. A
// curve shorter than mChangeTime plays without swapping the text; with the time scale at 0 the
// animation does not advance. Main thread only.
#pragma once

#include <string>

#include "Core/Component/ScriptBehaviour.h"
#include "engine/ui/AnimationCurve.h"
#include "engine/ui/Text.h"

class TextChangeScale : public ScriptBehaviour {
public:
    engine::Ref<engine::ui::Text> mText;  // the label whose text is swapped
    engine::ui::AnimationCurve mCurve;    // scale factor over time
    float mChangeTime = 0.3f;             // seconds into the animation at which the text changes

    // Starts (or restarts) the animation that ends up showing `content`. The curve needs at
    // least one key: without one, InvalidOperationException and nothing changes.
    void ChangeScale(std::string content);

    bool inChange() const noexcept { return mInChange; }

protected:
    void Update() override;
    // The scale factor at `time` into the animation.
    virtual float CureValue(float time);

    bool mInChange = false;
    float mcurTime = 0;
    float mMaxTime = 0;
    std::string mContent;
    bool mHaveChangeContent = false;
};
