/*
 * Shows a highlight image while a delayed click waits, by extending the base class's steps that
 * queue and advance that click.
 */
#include "Core/UIComponent/ButtonScaleAlpha.h"

#include "Core/Util/Utils.h"

void ButtonScaleAlpha::onStart() {
    if (!mTargetImage) return;
    mSourceColor = mTargetImage->color();
    mCurColor = mSourceColor;
}

void ButtonScaleAlpha::onEnable() {
    if (mTargetImage) Utils::SetActiveSafe(mTargetImage->sceneObject(), false);
    ButtonScale::onEnable();
}

bool ButtonScaleAlpha::BeginClickTask() {
    const bool queued = ButtonScale::BeginClickTask();
    if (queued && mTargetImage) {
        Utils::SetActiveSafe(mTargetImage->sceneObject(), true);
        // Restores the source alpha too, since the previous wait left a curve value in mCurColor.
        mCurColor = mSourceColor;
        mTargetImage->SetColor(mCurColor);
    }
    return queued;
}

bool ButtonScaleAlpha::HandleClickTask() {
    // In the firing frame the click listeners run inside this call, before the image is hidden.
    const bool fired = ButtonScale::HandleClickTask();
    // The time as the base step left it: the accumulated wait, or 0 in the firing frame.
    mCurColor.a = GetAlpha(mClickCurTime);
    if (mTargetImage) {
        mTargetImage->SetColor(mCurColor);
        if (fired) Utils::SetActiveSafe(mTargetImage->sceneObject(), false);
    }
    return fired;
}
