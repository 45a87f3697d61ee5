/*
 * OnDisable clears and hides the trail and restarts the frame count; Update ends it by showing the
 * trail.
 */
#include "Core/Util/TrailController.h"

void TrailController::OnDisable() {
    mCalac = true;
    mFrame = 0;
    if (mRender) {
        mRender->Clear();
        mRender->SetEnabled(false);
    }
}

void TrailController::Update() {
    if (!mCalac) return;
    if (++mFrame >= 2) {
        mCalac = false;
        if (mRender) mRender->SetEnabled(true);
    }
}
