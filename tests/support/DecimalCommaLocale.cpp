#include "support/DecimalCommaLocale.h"

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace testsupport {
namespace {

constexpr const char* kName = "de_DE.UTF-8";

// glibc keeps a copy of LOCPATH's folder list from each locale switch that reads it; that is
// glibc's own, so the leak checker is told to look away while the locale is switched.
struct IgnoreLibcLocaleLeak {
#if defined(__SANITIZE_ADDRESS__)
    IgnoreLibcLocaleLeak() { __lsan_disable(); }
    ~IgnoreLibcLocaleLeak() { __lsan_enable(); }
#endif
};

bool TrySet() { return std::setlocale(LC_ALL, kName) != nullptr; }

// Generates the locale into <tmp>/launchshell-locales/de_DE.UTF-8 unless it is there; parallel
// test processes each build their own copy and the first rename wins.
std::optional<std::string> GenerateLocale(std::string& why) {
    namespace fs = std::filesystem;
    const fs::path cache = fs::temp_directory_path() / "launchshell-locales";
    const fs::path target = cache / kName;
    std::error_code ec;
    if (fs::exists(target / "LC_NUMERIC", ec)) return cache.string();
    fs::create_directories(cache, ec);
    const fs::path work = cache / ("build-" + std::to_string(::getpid()));
    fs::remove_all(work, ec);
    fs::create_directories(work, ec);
    const std::string command = "localedef -i de_DE -f UTF-8 '" + (work / kName).string() + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    if (status != 0 || !fs::exists(work / kName / "LC_NUMERIC", ec)) {
        fs::remove_all(work, ec);
        why = "no de_DE.UTF-8 locale and localedef could not generate one (status " + std::to_string(status) +
              "; the Debian package 'locales' provides it)";
        return std::nullopt;
    }
    fs::rename(work / kName, target, ec);  // fails harmlessly when another process was first
    fs::remove_all(work, ec);
    return cache.string();
}

}  // namespace

DecimalCommaLocale::DecimalCommaLocale() : mPreviousC(std::setlocale(LC_ALL, nullptr)), mPreviousCpp() {
    [[maybe_unused]] IgnoreLibcLocaleLeak ignore;
    if (const char* p = std::getenv("LOCPATH")) mPreviousLocPath = p;
    if (!TrySet()) {
        auto folder = GenerateLocale(mWhy);
        if (!folder) return;
        ::setenv("LOCPATH", folder->c_str(), 1);
        if (!TrySet()) {
            mWhy = "the generated de_DE.UTF-8 locale could not be set";
            return;
        }
    }
    try {
        std::locale::global(std::locale(kName));
    } catch (const std::exception& e) {
        std::setlocale(LC_ALL, mPreviousC.c_str());
        mWhy = std::string("the C++ locale de_DE.UTF-8 is unavailable: ") + e.what();
        return;
    }
    mActive = true;
}

DecimalCommaLocale::~DecimalCommaLocale() {
    [[maybe_unused]] IgnoreLibcLocaleLeak ignore;
    if (mActive) std::locale::global(mPreviousCpp);
    std::setlocale(LC_ALL, mPreviousC.c_str());
    if (mPreviousLocPath)
        ::setenv("LOCPATH", mPreviousLocPath->c_str(), 1);
    else
        ::unsetenv("LOCPATH");
}

}  // namespace testsupport
