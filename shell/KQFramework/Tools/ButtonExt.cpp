/*
 * Hooks the partner's OnClickEvent at start; a missing ButtonBase throws before anything is
 * hooked.
 */
#include "KQFramework/Tools/ButtonExt.h"

#include "Core/UIComponent/ButtonBase.h"
#include "KQFramework/Tools/Forwarder.h"

void ButtonExt::onStart() {
    ForwardClicks(Forwarder::RequirePartner<ButtonBase>(*this, "ButtonExt", "ButtonBase")->OnClickEvent);
}
