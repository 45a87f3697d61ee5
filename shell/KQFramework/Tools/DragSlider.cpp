/*
 * Subscribes to the slider's value event at start and relays each change through ChngedValue,
 * which reads mAction at that moment, so it may be set later.
 */
#include "KQFramework/Tools/DragSlider.h"

#include "KQFramework/Tools/Forwarder.h"
#include "engine/ui/Slider.h"

void DragSlider::ChngedValue(float) {
    if (mAction) mAction();
}

void DragSlider::SetActiveSafe(bool active) { Forwarder::SetActiveSafe(*this, active); }

void DragSlider::onStart() {
    auto self = engine::RefTo(this);
    Forwarder::RequirePartner<engine::ui::Slider>(*this, "DragSlider", "Slider")->onValueChanged().AddListener(
        [self](float value) { self->ChngedValue(value); });
}

void DragSlider::onDestroy() { mAction = nullptr; }
