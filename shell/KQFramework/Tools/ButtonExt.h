// Forwards the clicks of the press button (ButtonBase) on the same object to onClick (see
// ClickForwarder.h). It listens from its first frame. Main thread only.
#pragma once

#include "KQFramework/Tools/ClickForwarder.h"

class ButtonExt : public ClickForwarder {
protected:
    void onStart() override;
};
