// A plain label's localized text: shows the entry of mLanguageTextLst for the shell's language
// and shows it again on every language change of the event bus (see LanguageLabel.h).
#pragma once

#include "Core/UIComponent/LanguageLabel.h"

class TextLanguage final : public LanguageLabel<engine::ui::Text> {};
