/*
 * Passes the toggle's value changes on to a callback looked up at each change.
 */
#include "KQFramework/Tools/ToggleExt.h"

void ToggleExt::Start() {
    engine::ui::Toggle::Start();
    auto self = engine::RefTo(this);
    onValueChanged().AddListener([self](bool isOn) { self->onValueChange(isOn); });
}
