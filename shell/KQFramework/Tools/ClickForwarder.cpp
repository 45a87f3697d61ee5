/*
 * Routes a partner's clicks through Click, which reads onClick at each click, so the callback may
 * be set or replaced after listening began.
 */
#include "KQFramework/Tools/ClickForwarder.h"

#include "KQFramework/Tools/Forwarder.h"

void ClickForwarder::Click() {
    if (onClick) onClick();
}

void ClickForwarder::SetActiveSafe(bool active) { Forwarder::SetActiveSafe(*this, active); }

void ClickForwarder::onDestroy() { onClick = nullptr; }

void ClickForwarder::ForwardClicks(engine::ui::UiEvent<>& clicks) {
    auto self = engine::RefTo(this);
    clicks.AddListener([self] { self->Click(); });
}
