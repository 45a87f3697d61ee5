#include "Core/UIComponent/LanguageLabel.h"

#include "Core/Notify/NotifyMgr.h"
#include "Core/Util/Utils.h"

template <class Label>
int LanguageLabel<Label>::LanguageIndex() {
    return Utils::LanguageTypeConvert(engine::SystemLanguage::ChineseSimplified);
}

template <class Label>
void LanguageLabel<Label>::handleLanguageChange(const engine::Args&) {
    if (mText) mText->SetText(getLanguageType(LanguageIndex()));
}

template <class Label>
std::string LanguageLabel<Label>::getLanguageType(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= mLanguageTextLst.size()) return "";
    return mLanguageTextLst[static_cast<size_t>(index)];
}

template <class Label>
void LanguageLabel<Label>::Start() {
    mText = GetComponent<Label>();
    handleLanguageChange({});
    auto self = engine::RefTo(this);
    NotifyMgr::GetInstance()->OnMsg(
        GameEvent::LanguageChanged,
        [self](const engine::Args& args) {
            // A component destroyed earlier in this fixed step is still registered.
            if (self) self->handleLanguageChange(args);
        },
        Receiver(this));
}

template <class Label>
void LanguageLabel<Label>::OnDestroy() {
    // A bus that is already gone holds no registration; asking for it here would build a new
    // one during teardown.
    if (auto bus = NotifyMgr::TryGetInstance()) bus->UnMsg(GameEvent::LanguageChanged, Receiver(this));
}

template class LanguageLabel<engine::ui::Text>;
template class LanguageLabel<engine::ui::RichTextLabel>;
