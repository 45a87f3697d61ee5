#include "KQFramework/Tools/ButtonExt.h"

#include "Core/UIComponent/ButtonBase.h"
#include "KQFramework/Tools/Forwarder.h"

void ButtonExt::Click() {
    if (onClick) onClick();
}

void ButtonExt::SetActiveSafe(bool active) { Forwarder::SetActiveSafe(*this, active); }

void ButtonExt::onStart() {
    auto self = engine::RefTo(this);
    Forwarder::RequirePartner<ButtonBase>(*this, "ButtonExt", "ButtonBase")->OnClickEvent.AddListener([self] {
        self->Click();
    });
}

void ButtonExt::onDestroy() { onClick = nullptr; }
