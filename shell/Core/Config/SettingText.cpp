#include "Core/Config/SettingText.h"

#include "Core/Config/DeploymentSettings.h"
#include "engine/core/Exceptions.h"

SettingText SettingText::FromSetting(const std::string& key, std::string_view prefix, std::string_view suffix) {
    auto value = DeploymentSettings::Get(key);
    if (!value || value->empty()) return Missing(key);
    std::string text;
    text.reserve(prefix.size() + value->size() + suffix.size());
    text.append(prefix).append(*value).append(suffix);
    return SettingText(std::move(text));
}

SettingText SettingText::Missing(std::string key) {
    SettingText s;
    s.mHasValue = false;
    s.mMissingKey = std::move(key);
    return s;
}

const std::string& SettingText::value() const {
    if (!mHasValue)
        throw engine::InvalidOperationException("deployment setting '" + mMissingKey + "' is not set (see " +
                                                DeploymentSettings::kFileName + " in the packaged folder)");
    return mValue;
}

SettingText operator+(const SettingText& a, std::string_view b) {
    if (!a.mHasValue) return a;
    return SettingText(a.mValue + std::string(b));
}

SettingText operator+(const SettingText& a, const SettingText& b) {
    if (!a.mHasValue) return a;
    if (!b.mHasValue) return b;
    return SettingText(a.mValue + b.mValue);
}
