// The standard toggle: a click flips isOn() and sends onValueChanged(isOn). Its graphic (a check
// mark) is shown while it is on. Its first-frame work (Start) shows the graphic for the initial
// state; a subclass that overrides Start calls Toggle::Start first. Main thread only.
#pragma once

#include "engine/ui/EventHandlers.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine::ui {

class Toggle : public Selectable, public IPointerClickHandler {
public:
    bool isOn() const noexcept { return mIsOn; }
    // Sends onValueChanged when the value changes.
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);
    Ref<Graphic> graphic() const { return mGraphic; }
    void SetGraphic(const Ref<Graphic>& g);
    UiEvent<bool>& onValueChanged() noexcept { return mOnValueChanged; }

    void OnPointerClick(PointerEventData& eventData) override;

protected:
    void Start() override;
    void OnDestroy() override { mOnValueChanged.Clear(); }

private:
    void ShowGraphic();
    bool mIsOn = true;
    Ref<Graphic> mGraphic;
    UiEvent<bool> mOnValueChanged;
};

}  // namespace engine::ui
