/*
 * Hooks the standard Button's click event at start, throwing first when there is none.
 */
#include "KQFramework/Tools/ButtonExt2.h"

#include "KQFramework/Tools/Forwarder.h"
#include "engine/ui/Button.h"

void ButtonExt2::onStart() {
    ForwardClicks(Forwarder::RequirePartner<engine::ui::Button>(*this, "ButtonExt2", "Button")->onClick());
}
