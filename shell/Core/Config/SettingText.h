// A configuration text whose default comes from the deployment settings (DeploymentSettings).
// It either holds a text or remembers which setting was missing when its default was made;
// reading it in that state is an engine::InvalidOperationException naming the setting, so an
// unset host, id or secret is never used as an empty text. Assigning a text gives it a value
// whatever its state. Main thread, like the configuration that holds it.
#pragma once

#include <string>
#include <string_view>

class SettingText {
public:
    SettingText() = default;  // holds the empty text
    SettingText(std::string value) : mValue(std::move(value)), mHasValue(true) {}
    SettingText(const char* value) : SettingText(std::string(value)) {}

    // prefix + the value of the setting `key` + suffix; missing (naming `key`) when the setting is
    // unset or empty.
    static SettingText FromSetting(const std::string& key, std::string_view prefix = {}, std::string_view suffix = {});
    static SettingText Missing(std::string key);

    bool HasValue() const noexcept { return mHasValue; }
    // The text; throws engine::InvalidOperationException naming the missing setting.
    const std::string& value() const;
    operator const std::string&() const { return value(); }
    // The setting that was missing (empty while a value is held).
    const std::string& MissingSetting() const noexcept { return mMissingKey; }

    SettingText& operator=(std::string value) {
        mValue = std::move(value);
        mHasValue = true;
        mMissingKey.clear();
        return *this;
    }
    SettingText& operator=(const char* value) { return *this = std::string(value); }

    // Concatenation keeps a missing state (the first missing setting is named).
    friend SettingText operator+(const SettingText& a, std::string_view b);
    friend SettingText operator+(const SettingText& a, const SettingText& b);
    friend SettingText operator+(const SettingText& a, const char* b) { return a + std::string_view(b); }

    friend bool operator==(const SettingText& a, std::string_view b) { return a.mHasValue && a.mValue == b; }
    friend bool operator==(const SettingText& a, const char* b) { return a == std::string_view(b); }

private:
    std::string mValue;
    bool mHasValue = true;
    std::string mMissingKey;
};
