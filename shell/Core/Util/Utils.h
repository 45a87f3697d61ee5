// General helpers of the framework and of the loaded game logic: scene-object helpers, a
// one-shot delay, position packing, byte, time and date texts, random numbers, the clipboard,
// the device resolution and quality levels, the language mapping and the app version code.
// The count-down trigger Utils::NCounter is in Core/Util/NCounter.h.
//
// Everything is static and runs on the main thread, except the pure text and number helpers
// (GetPos ... CheckDateString, CalacAppVersion, RegaxMatches), which any thread may call.
// Argument errors are the class library's kinds and go to the caller.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Coroutine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Input.h"
#include "engine/core/Math.h"

class Utils {
public:
    class NCounter;

    struct Resolution {
        int32_t width = 0;
        int32_t height = 0;
    };
    // The screen size recorded by InitDeviceInfo, base of the quality levels; (0, 0) before.
    static Resolution originResolution;

    struct RegexMatch {
        std::string Value;
        size_t Index = 0;                 // byte offset in the input
        std::vector<std::string> Groups;  // Groups[0] is the whole match
    };

    // True when o is null or destroyed.
    static bool IsNull(const engine::Ref<engine::Object>& o);
    // Sets the object's own active flag only when the object exists and the flag differs.
    static void SetActiveSafe(const engine::Ref<engine::SceneObject>& obj, bool active);
    // When it exists: deactivates it and parks it under the main loop's mResTrans, without
    // keeping its world position. Needs the main loop (ObjectMgr::sInstance), else an
    // engine::NullReferenceException.
    static void RemoveSelf(const engine::Ref<engine::SceneObject>& obj);
    static void Destroy(const engine::Ref<engine::Object>& obj);
    // Nothing when either is missing; without stayworld the child also goes to local (0, 0, 0).
    static void AddChild(const engine::Ref<engine::Transform>& parent, const engine::Ref<engine::Transform>& child,
                         bool stayworld);

    // Start on the main-loop component (ObjectMgr::sInstance), so the routine outlives scene
    // loads as long as the main loop does. Without a main loop: engine::NullReferenceException.
    static engine::Coroutine StartRoutine(engine::Routine routine);
    // Starts timeOnce(time, callBack) on the main loop; obj is not used.
    static engine::Coroutine StartTimeOnce(const engine::Ref<engine::Object>& obj, float time,
                                           std::function<void()> callBack);
    // The one-shot delay: waits `time` seconds of game time (it follows the time scale), then one
    // more frame, then calls callBack once when it is set.
    static engine::Routine timeOnce(float time, std::function<void()> callBack);

    // Bits 32-47 x, 16-31 y, 0-15 z, each unsigned 16-bit; bits 48-63 are ignored.
    static engine::Vector3 GetPos(int64_t pos);
    static bool AngleEqual(float x, float y);
    // (x << 16) + z in 32-bit arithmetic (wrapping), widened with sign.
    static int64_t GetIndexByPos(int32_t x, int32_t z);
    // "1 2 255 ": each byte in decimal followed by one blank.
    static std::string GetByteString(std::span<const uint8_t> bytes);
    // "hh:mm:ss", hours may have more digits (3725.5 gives 01:02:05).
    static std::string GetTimeString(float time);
    // True when the text is an existing calendar date in one of 24 exact day-first, month-first or
    // year-first forms ("29/02/2024", "20240229", ...). One-letter day and month fields take two
    // digits whenever two follow, without backtracking.
    static bool CheckDateString(std::string_view date);
    static std::vector<int32_t> CreateIntList();
    static std::vector<uint32_t> CreateUIntList();
    // "[,(1.00, 2.00, 3.00),(...)]": a comma before every vector; "[]" for none.
    static std::string ToString(std::span<const engine::Vector3> poses);
    // The bytes of a protocol-buffer byte string as UTF-8 text (invalid sequences become U+FFFD).
    static std::string ProtobuffToString(std::span<const uint8_t> str);

    // A uniform integer from minValue to maxValue, both included, without overflow at the 32-bit
    // limits. When maxValue < minValue the result is maxValue.
    static int32_t Random(int32_t minValue, int32_t maxValue);
    // A uniform float in [0, 1] times maxValue.
    static float Range(float maxValue);

    // Logs the text + "已添加到剪贴板", then puts it on the system clipboard.
    static void CopyTextToClipboard(const std::string& text);
    static std::string GetTextFromClipboard();

    // Installs the packaged certificate list "cacert" and the server-certificate rule of the
    // HTTP client. Defined with the HTTP helper in Core/Util/UtilsCACertificates.cpp.
    static void UpdateCACertificates();

    // Records the screen's current resolution in originResolution.
    static void InitDeviceInfo();
    // Levels 1 (recorded size, 60 fps), 2 (height 1080 on screens taller than 1130, else 720;
    // 60 fps) and 3 (height 720, 30 fps), never above the recorded size, width in proportion.
    // Sets the frame rate, then the full-screen resolution, then logs "{w}x{h}". Other levels
    // do nothing.
    static void SetQuality(int32_t quality);

    static engine::KeyCode RevertToKeyCode(int32_t keyCodeNum);
    // Every match of the regular expression in input, in the Perl-style dialect the class
    // library shares with PCRE2; \w, \d and \s take letters, digits and spaces of every script.
    // Index is a byte offset. A bad expression is an engine::ArgumentException.
    static std::vector<RegexMatch> RegaxMatches(const std::string& input, const std::string& regaxRule);
    // Version parts weighted by powers of 100 from the last one: 1.2.3 gives 10203. 32-bit,
    // wrapping; parts of 100 or more carry into the next place.
    static int32_t CalacAppVersion(std::string_view appVersion);
    // Text-table index: English 0, traditional Chinese 1, Chinese and simplified Chinese 2,
    // Vietnamese 3, Japanese 4, any other -1.
    static int32_t LanguageTypeConvert(engine::SystemLanguage language);
};

#include "Core/Util/NCounter.h"
