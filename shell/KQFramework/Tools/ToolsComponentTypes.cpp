// Registers the input forwarders and small components with the engine UI's component registry
// when the program starts, so that scene descriptions place them as data. Their callbacks are
// code, set by the game logic after it finds the components.
#include "KQFramework/Tools/ButtonExt.h"
#include "KQFramework/Tools/ButtonExt2.h"
#include "KQFramework/Tools/DragBase.h"
#include "KQFramework/Tools/DragHander.h"
#include "KQFramework/Tools/DragSlider.h"
#include "KQFramework/Tools/IgnoreRayCast.h"
#include "KQFramework/Tools/PointerDownHander.h"
#include "KQFramework/Tools/PointerUpHander.h"
#include "KQFramework/Tools/ToggleExt.h"
#include "engine/ui/ComponentRegistry.h"

namespace {

const bool kRegistered = [] {
    using engine::ui::ComponentRegistry;
    ComponentRegistry::Register<ButtonExt>("ButtonExt").Method("Click", &ButtonExt::Click);
    ComponentRegistry::Register<ButtonExt2>("ButtonExt2").Method("Click", &ButtonExt2::Click);
    ComponentRegistry::Register<DragBase>("DragBase");
    ComponentRegistry::Register<DragHander>("DragHander");
    ComponentRegistry::Register<DragSlider>("DragSlider");
    ComponentRegistry::Register<IgnoreRayCast>("IgnoreRayCast");
    ComponentRegistry::Register<PointerDownHander>("PointerDownHander");
    ComponentRegistry::Register<PointerUpHander>("PointerUpHander");
    ComponentRegistry::Register<ToggleExt>("ToggleExt").Extends("Toggle");
    return true;
}();

}  // namespace
