// Registers the press buttons, the localized and animated texts and the joystick with the engine
// UI's component registry when the program starts, so that scene descriptions (the game's
// screens, the loading screen) place them as data with their editor-set fields.
#include "Core/UIComponent/ButtonMove.h"
#include "Core/UIComponent/ButtonScaleAlpha.h"
#include "Core/UIComponent/Joystick.h"
#include "Core/UIComponent/TextChangeScale.h"
#include "Core/UIComponent/TextLanguage.h"
#include "Core/UIComponent/TextMeshLanguage.h"
#include "engine/ui/ComponentRegistry.h"

namespace {

const bool kRegistered = [] {
    using engine::ui::ComponentRegistry;
    ComponentRegistry::Register<ButtonBase>("ButtonBase")
        .Field("DownCure", &ButtonBase::DownCure)
        .Field("UpCure", &ButtonBase::UpCure)
        .Field("ControlRoot", &ButtonBase::ControlRoot)
        .Field("OnClickEvent", &ButtonBase::OnClickEvent)
        .Field("ClickImmediate", &ButtonBase::ClickImmediate)
        .Field("ResponseTime", &ButtonBase::ResponseTime);
    ComponentRegistry::Register<ButtonMove>("ButtonMove")
        .Extends("ButtonBase")
        .Field("DownTargetPos", &ButtonMove::DownTargetPos);
    ComponentRegistry::Register<ButtonScale>("ButtonScale").Extends("ButtonBase");
    ComponentRegistry::Register<ButtonScaleAlpha>("ButtonScaleAlpha")
        .Extends("ButtonScale")
        .Field("ClickAlphaCurve", &ButtonScaleAlpha::ClickAlphaCurve)
        .Field("mTargetImage", &ButtonScaleAlpha::mTargetImage);
    ComponentRegistry::Register<TextLanguage>("TextLanguage").Field("mLanguageTextLst", &TextLanguage::mLanguageTextLst);
    ComponentRegistry::Register<TextMeshLanguage>("TextMeshLanguage")
        .Field("mLanguageTextLst", &TextMeshLanguage::mLanguageTextLst);
    ComponentRegistry::Register<TextChangeScale>("TextChangeScale")
        .Field("mText", &TextChangeScale::mText)
        .Field("mCurve", &TextChangeScale::mCurve)
        .Field("mChangeTime", &TextChangeScale::mChangeTime);
    ComponentRegistry::Register<Joystick>("Joystick")
        .Field("mHander", &Joystick::mHander)
        .Field("mBack", &Joystick::mBack);
    return true;
}();

}  // namespace
