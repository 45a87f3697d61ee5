// Sets the process locale (the C locale and the C++ global locale) to one that writes decimals
// with a comma, de_DE.UTF-8, for the life of the object, and restores the previous one after.
// When the system has no such locale, it is generated once with localedef into a cache folder
// under the system's temporary folder and found through LOCPATH. Main thread; the locale is
// process-wide, so nothing else may run meanwhile.
#pragma once

#include <locale>
#include <optional>
#include <string>

namespace testsupport {

class DecimalCommaLocale {
public:
    DecimalCommaLocale();
    ~DecimalCommaLocale();
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    // False when the locale could not be had; why() then says why (for GTEST_SKIP).
    bool active() const noexcept { return mActive; }
    const std::string& why() const noexcept { return mWhy; }

private:
    bool mActive = false;
    std::string mWhy;
    std::string mPreviousC;
    std::locale mPreviousCpp;
    std::optional<std::string> mPreviousLocPath;
};

}  // namespace testsupport
