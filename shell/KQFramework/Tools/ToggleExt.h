// The engine UI's toggle with a plain callback: every value change calls OnValueChange(isOn)
// when it is set. It listens from its first frame, after the toggle's own first-frame work. The
// callback is kept when the component is destroyed, so a callback holding a handle to something
// that holds the toggle keeps both alive until its owner clears it. Main thread only.
#pragma once

#include <functional>

#include "engine/ui/Toggle.h"

class ToggleExt : public engine::ui::Toggle {
public:
    std::function<void(bool)> OnValueChange;

    // The toggle's value-changed listener.
    void onValueChange(bool isOn) {
        if (OnValueChange) OnValueChange(isOn);
    }

protected:
    void Start() override;
};
