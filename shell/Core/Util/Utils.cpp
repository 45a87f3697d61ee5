/*
 * Wraps engine calls and does small conversions, mostly without state of its own. The exception is
 * originResolution, which InitDeviceInfo fills and SetQuality scales from. Delays and removed
 * objects both depend on ObjectMgr::sInstance: StartTimeOnce hands timeOnce to StartRoutine, which
 * runs it there, and RemoveSelf parks objects under its mResTrans. A date check tries a table of
 * formats in turn, MatchesFormat reading the fields through ReadDigits before it tests them
 * against the calendar.
 */
#include "Core/Util/Utils.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Core/Component/ObjectMgr.h"
#include "Core/Util/StringUtils.h"
#include "engine/core/Clipboard.h"
#include "engine/core/Console.h"
#include "engine/io/Encoding.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"

Utils::Resolution Utils::originResolution;

bool Utils::IsNull(const engine::Ref<engine::Object>& o) { return !o; }

void Utils::SetActiveSafe(const engine::Ref<engine::SceneObject>& obj, bool active) {
    if (obj && obj->activeSelf() != active) obj->SetActive(active);
}

void Utils::RemoveSelf(const engine::Ref<engine::SceneObject>& obj) {
    if (!obj) return;
    // Switched off before the move, so that the object is already inactive when it gets its new
    // parent.
    SetActiveSafe(obj, false);
    obj->transform()->SetParent(ObjectMgr::sInstance->mResTrans, false);
}

void Utils::Destroy(const engine::Ref<engine::Object>& obj) {
    if (obj) engine::Destroy(obj);
}

void Utils::AddChild(const engine::Ref<engine::Transform>& parent, const engine::Ref<engine::Transform>& child,
                     bool stayworld) {
    if (!parent || !child) return;
    child->SetParent(parent, stayworld);
    if (!stayworld) child->SetLocalPosition(engine::Vector3::zero());
}

engine::Coroutine Utils::StartRoutine(engine::Routine routine) {
    return ObjectMgr::sInstance->StartCoroutine(std::move(routine));
}

engine::Coroutine Utils::StartTimeOnce(const engine::Ref<engine::Object>& /*obj*/, float time,
                                       std::function<void()> callBack) {
    return StartRoutine(timeOnce(time, std::move(callBack)));
}

// Both parameters are taken by value, so they live in the coroutine's frame and stay valid across
// the two waits after the caller has returned.
engine::Routine Utils::timeOnce(float time, std::function<void()> callBack) {
    co_await engine::WaitForSeconds{time};
    co_await engine::NextFrame{};
    if (callBack) callBack();
}

engine::Vector3 Utils::GetPos(int64_t pos) {
    // Unsigned, so no sign bits come in from the left. 4295098371 is (1 << 32) + (2 << 16) + 3 and
    // gives (1, 2, 3).
    const auto bits = static_cast<uint64_t>(pos);
    return engine::Vector3(static_cast<float>((bits >> 32) & 0xFFFF), static_cast<float>((bits >> 16) & 0xFFFF),
                           static_cast<float>(bits & 0xFFFF));
}

bool Utils::AngleEqual(float x, float y) { return std::fabs(x - y) < 2.0f; }

int64_t Utils::GetIndexByPos(int32_t x, int32_t z) {
    // Unsigned arithmetic keeps the shift and the wrap defined for negative input. It is a sum,
    // not an OR, so a negative z borrows from the x half: x = 1, z = -1 gives 65535.
    const uint32_t packed = (static_cast<uint32_t>(x) << 16) + static_cast<uint32_t>(z);
    return static_cast<int32_t>(packed);
}

std::string Utils::GetByteString(std::span<const uint8_t> bytes) {
    std::string out;
    // Four characters is the longest a byte needs ("255 "), so the string does not grow again in
    // the loop.
    out.reserve(bytes.size() * 4);
    for (uint8_t b : bytes) {
        out += std::to_string(b);
        out += ' ';
    }
    return out;
}

namespace {

// A float to int the way the platform's unchecked conversion ends up for our values: truncation,
// with out-of-range values and NaN pinned instead of undefined.
int32_t ToInt(float v) {
    if (std::isnan(v)) return std::numeric_limits<int32_t>::min();
    // 2147483647 has no exact float but 2147483648 has, so >= stops the first value the cast could
    // not hold. NaN fails both comparisons, which is why it is tested before them.
    if (v >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

std::string TwoDigits(int32_t v) { return v <= 9 ? "0" + std::to_string(v) : std::to_string(v); }

}  // namespace

std::string Utils::GetTimeString(float time) {
    // For 3725.5: one hour leaves 125.5 seconds, which hold 2 whole minutes; the remainder by 60
    // is 5.5, floored to 5.
    const float hours = std::floor(time / 3600.0f);
    const float minutes = std::floor((time - hours * 3600.0f) / 60.0f);
    const float seconds = std::floor(std::fmod(time, 60.0f));
    return TwoDigits(ToInt(hours)) + ":" + TwoDigits(ToInt(minutes)) + ":" + TwoDigits(ToInt(seconds));
}

namespace {

// Reads between minDigits and maxDigits digits greedily at pos.
bool ReadDigits(std::string_view s, size_t& pos, size_t minDigits, size_t maxDigits, int& value) {
    size_t n = 0;
    value = 0;
    while (n < maxDigits && pos + n < s.size() && s[pos + n] >= '0' && s[pos + n] <= '9') {
        value = value * 10 + (s[pos + n] - '0');
        ++n;
    }
    // pos moves only on success, while value has been overwritten either way.
    if (n < minDigits) return false;
    pos += n;
    return true;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1 to 12, since it indexes the table; MatchesFormat checks that before it calls.
int DaysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Exact parse against one format of 'd', 'dd', 'M', 'MM', 'yyyy' and '/'.
bool MatchesFormat(std::string_view s, std::string_view fmt) {
    size_t pos = 0, f = 0;
    int year = -1, month = -1, day = -1;
    while (f < fmt.size()) {
        const char c = fmt[f];
        size_t run = 1;
        while (f + run < fmt.size() && fmt[f + run] == c && c != '/') ++run;
        f += run;
        if (c == '/') {
            if (pos >= s.size() || s[pos] != '/') return false;
            ++pos;
            continue;
        }
        int value;
        // A single letter takes one or two digits, a longer run exactly its own length. Against
        // "dMyyyy", "1112024" reads day 11 and month 12, and the "024" left is too short for the
        // year, so this format fails.
        const size_t minDigits = run, maxDigits = run == 1 ? 2 : run;
        if (!ReadDigits(s, pos, minDigits, maxDigits, value)) return false;
        (c == 'y' ? year : c == 'M' ? month : day) = value;
    }
    // Text left over after the last field is a mismatch, not ignored.
    if (pos != s.size()) return false;
    if (year < 1 || year > 9999 || month < 1 || month > 12) return false;
    return day >= 1 && day <= DaysInMonth(year, month);
}

// Three field orders, each with and without slashes, in four combinations of day and month width.
constexpr std::string_view kDateFormats[] = {
    "ddMyyyy", "dMyyyy", "ddMMyyyy", "dMMyyyy", "dd/M/yyyy", "d/M/yyyy", "dd/MM/yyyy", "d/MM/yyyy",
    "Mdyyyy",  "MMddyyyy", "MMdyyyy", "Mddyyyy", "M/d/yyyy", "MM/dd/yyyy", "MM/d/yyyy", "M/dd/yyyy",
    "yyyyMd",  "yyyyMMdd", "yyyyMMd", "yyyyMdd", "yyyy/M/d", "yyyy/MM/dd", "yyyy/MM/d", "yyyy/M/dd",
};

}  // namespace

// Tells only that some form fits, not which one: "13/02/2024" fails as month-first but passes as
// day-first.
bool Utils::CheckDateString(std::string_view date) {
    return std::any_of(std::begin(kDateFormats), std::end(kDateFormats),
                       [&](std::string_view fmt) { return MatchesFormat(date, fmt); });
}

std::vector<int32_t> Utils::CreateIntList() { return {}; }
std::vector<uint32_t> Utils::CreateUIntList() { return {}; }

std::string Utils::ToString(std::span<const engine::Vector3> poses) {
    std::string out = "[";
    for (const auto& v : poses) {
        out += ',';
        out += v.ToString();
    }
    out += ']';
    return out;
}

std::string Utils::ProtobuffToString(std::span<const uint8_t> str) { return engine::Encoding::UTF8().GetString(str); }

int32_t Utils::Random(int32_t minValue, int32_t maxValue) {
    // Worked out in 64 bits because maxValue + 1 does not fit in 32 at the upper limit. The min
    // below then keeps the result from passing maxValue, also when the bounds are reversed.
    const int64_t value = engine::Random::Range(int64_t{minValue}, int64_t{maxValue} + 1);
    return static_cast<int32_t>(std::min<int64_t>(value, maxValue));
}

float Utils::Range(float maxValue) { return std::min(engine::Random::value(), 1.0f) * maxValue; }

void Utils::CopyTextToClipboard(const std::string& text) {
    engine::Debug::Log(text + "已添加到剪贴板");
    engine::Clipboard::SetText(text);
}

std::string Utils::GetTextFromClipboard() { return engine::Clipboard::text(); }

// Call this before the first SetQuality. A later call takes whatever resolution is current at that
// moment as the new base for all levels.
void Utils::InitDeviceInfo() {
    const engine::Resolution current = engine::Screen::currentResolution();
    originResolution = Resolution{current.width, current.height};
}

// Scales from the recorded size, not the current one, so repeated calls do not compound and level
// 1 brings the full size back after level 3. With 2340x1080 recorded, level 3 gives height 720 and
// width 2340 * 720 / 1080 = 1560.
void Utils::SetQuality(int32_t quality) {
    const int32_t w = originResolution.width, h = originResolution.height;
    int32_t frameRate, height;
    switch (quality) {
        case 1:
            frameRate = 60;
            height = h;
            break;
        case 2:
            frameRate = 60;
            // A recorded height of 1440 gives 1080, 1100 gives 720, and 600 stays 600.
            height = h > 1130 ? std::min(h, 1080) : std::min(h, 720);
            break;
        case 3:
            frameRate = 30;
            height = std::min(h, 720);
            break;
        // Returns before any setting is touched, so the frame rate and resolution stay as they
        // were.
        default: return;
    }
    // Before InitDeviceInfo there is no size to scale; the screen then refuses the empty mode.
    const int32_t width = h > 0 ? ToInt(static_cast<float>(w) * static_cast<float>(height) / static_cast<float>(h)) : 0;
    engine::Application::SetTargetFrameRate(frameRate);
    engine::Screen::SetResolution(width, height, true);
    engine::Debug::Log(StringUtils::Format("{0}x{1}", engine::Args{width, height}));
}

engine::KeyCode Utils::RevertToKeyCode(int32_t keyCodeNum) { return static_cast<engine::KeyCode>(keyCodeNum); }

int32_t Utils::CalacAppVersion(std::string_view appVersion) {
    const auto parts = StringUtils::ToVersionCodeArray(appVersion, nullptr);
    // Unsigned, so that overflow wraps instead of being undefined: the weight passes 32 bits at
    // the sixth part.
    uint32_t sum = 0, weight = 1;
    // Starts at the last part, so a part's weight depends on how many follow it: 1, 2, 3 gives 3 +
    // 200 + 10000, but 1, 2 gives only 102. Results compare sensibly only between versions with
    // the same number of parts.
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        sum += static_cast<uint32_t>(*it) * weight;
        weight *= 100u;
    }
    return static_cast<int32_t>(sum);
}

int32_t Utils::LanguageTypeConvert(engine::SystemLanguage language) {
    switch (language) {
        case engine::SystemLanguage::English: return 0;
        case engine::SystemLanguage::ChineseTraditional: return 1;
        case engine::SystemLanguage::Chinese:
        case engine::SystemLanguage::ChineseSimplified: return 2;
        case engine::SystemLanguage::Vietnamese: return 3;
        case engine::SystemLanguage::Japanese: return 4;
        // Not an index: callers must test for it before they look up a text.
        default: return -1;
    }
}
