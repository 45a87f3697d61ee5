#include "Core/UIComponent/TextChangeScale.h"

#include "engine/core/Exceptions.h"
#include "engine/core/Time.h"

void TextChangeScale::ChangeScale(std::string content) {
    if (mCurve.length() == 0) throw engine::InvalidOperationException("TextChangeScale: mCurve has no keys");
    mContent = std::move(content);
    mInChange = true;
    mcurTime = 0;
    mMaxTime = mCurve[mCurve.length() - 1].time;
    mHaveChangeContent = false;
}

void TextChangeScale::Update() {
    if (!mInChange) return;
    mcurTime += engine::Time::deltaTime();
    if (mcurTime >= mMaxTime) mcurTime = mMaxTime;
    if (!mHaveChangeContent && mcurTime >= mChangeTime) {
        mHaveChangeContent = true;
        if (mText) mText->SetText(mContent);
    }
    transform()->SetLocalScale(engine::Vector3::one() * CureValue(mcurTime));
    if (mcurTime >= mMaxTime) mInChange = false;
}

float TextChangeScale::CureValue(float time) { return mCurve.Evaluate(time); }
