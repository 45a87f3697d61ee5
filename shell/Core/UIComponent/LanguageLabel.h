// What the localized labels TextLanguage (plain label) and TextMeshLanguage (rich-text label)
// share: on its first frame the component takes the label on its own object, shows the entry of
// mLanguageTextLst for the shell's language, and listens on the event bus for the language
// change (GameEvent::LanguageChanged), which shows it again; destroying the component removes
// the registration. The language index is the text-table index of simplified Chinese (2), fixed.
// An index outside the list shows "", and a missing label is left alone. Main thread only (the
// bus dispatches in the fixed step).
#pragma once

#include <string>
#include <vector>

#include "engine/core/Args.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"

template <class Label>
class LanguageLabel : public engine::GameComponent {
public:
    engine::Ref<Label> mText;                   // found on the first frame
    std::vector<std::string> mLanguageTextLst;  // one entry per language index

    // The index of the shell's language into mLanguageTextLst.
    static int LanguageIndex();

    // The event-bus listener: shows the entry of the language index (the arguments are ignored).
    void handleLanguageChange(const engine::Args& args);
    // The entry at `index`; "" when the index is negative or beyond the list.
    std::string getLanguageType(int index) const;

protected:
    void Start() override;
    void OnDestroy() override;
};

extern template class LanguageLabel<engine::ui::Text>;
extern template class LanguageLabel<engine::ui::RichTextLabel>;
