// Forwards the clicks of the engine UI's standard button on the same object to onClick (see
// ClickForwarder.h). It listens from its first frame. Main thread only.
#pragma once

#include "KQFramework/Tools/ClickForwarder.h"

class ButtonExt2 : public ClickForwarder {
protected:
    void onStart() override;
};
