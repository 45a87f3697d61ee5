#include "KQFramework/Tools/ButtonExt2.h"

#include "KQFramework/Tools/Forwarder.h"
#include "engine/ui/Button.h"

void ButtonExt2::Click() {
    if (onClick) onClick();
}

void ButtonExt2::SetActiveSafe(bool active) { Forwarder::SetActiveSafe(*this, active); }

void ButtonExt2::onStart() {
    auto self = engine::RefTo(this);
    Forwarder::RequirePartner<engine::ui::Button>(*this, "ButtonExt2", "Button")->onClick().AddListener([self] {
        self->Click();
    });
}

void ButtonExt2::onDestroy() { onClick = nullptr; }
