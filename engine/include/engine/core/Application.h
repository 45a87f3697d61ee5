// Application and device facts, from the launcher's options (Engine::Initialize). Main thread,
// except the read-only facts, which are fixed after Initialize and safe from any thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class RuntimePlatform { WindowsEditor = 7, WindowsPlayer = 2, LinuxPlayer = 13, LinuxEditor = 16, Android = 11 };
const char* RuntimePlatformName(RuntimePlatform p);

enum class SystemLanguage {
    Afrikaans = 0, Arabic = 1, Basque = 2, Belarusian = 3, Bulgarian = 4, Catalan = 5, Chinese = 6, Czech = 7,
    Danish = 8, Dutch = 9, English = 10, Estonian = 11, Faroese = 12, Finnish = 13, French = 14, German = 15,
    Greek = 16, Hebrew = 17, Hungarian = 18, Icelandic = 19, Indonesian = 20, Italian = 21, Japanese = 22,
    Korean = 23, Latvian = 24, Lithuanian = 25, Norwegian = 26, Polish = 27, Portuguese = 28, Romanian = 29,
    Russian = 30, SerboCroatian = 31, Slovak = 32, Slovenian = 33, Spanish = 34, Swedish = 35, Thai = 36,
    Turkish = 37, Ukrainian = 38, Vietnamese = 39, ChineseSimplified = 40, ChineseTraditional = 41, Unknown = 42
};

struct LaunchOptions {
    // Folders; empty ones get the documented defaults (see docs/ARCHITECTURE.md).
    std::string dataPath;       // default: "<cwd>/data"
    std::string packagedPath;   // default: dataPath + "/Packaged" (read-only)
    std::string writablePath;   // default: dataPath + "/Writable"
    RuntimePlatform platform = RuntimePlatform::Android;
    bool isEditor = false;
    std::string version = "1.0.0";
    std::string companyName = "DefaultCompany";
    std::string productName = "Game";
    std::string identifier = "com.example.game";
    std::string deviceUniqueIdentifier;  // default: derived from the machine id
    SystemLanguage systemLanguage = SystemLanguage::English;
    int screenWidth = 1920, screenHeight = 1080;
};

class Application {
public:
    static const std::string& dataPath();
    static const std::string& packagedDataPath();
    static const std::string& writableDataPath();
    static RuntimePlatform platform();
    static bool isEditor();
    static bool isPlaying();
    static const std::string& version();
    static const std::string& companyName();
    static const std::string& productName();
    static const std::string& identifier();
    static SystemLanguage systemLanguage();

    static bool runInBackground();
    static void SetRunInBackground(bool value);
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);  // -1 or 0: as fast as possible

    // Asks the player loop to end after the current frame; the launcher exits with exitCode().
    // The first request's code is kept.
    static void Quit(int exitCode = 0);
    static bool isQuitRequested();
    static int exitCode();

    // Opens a URL with the system's handler: recorded (OpenedURLs), then handed to the URL
    // opener. Without an opener it is only written to the console, so tests and tools never
    // start an external program; the launcher installs the desktop's (DesktopUrlOpener.h).
    static void OpenURL(const std::string& url);
    static std::vector<std::string> OpenedURLs();
    using UrlOpener = std::function<void(const std::string& url)>;
    // Process-wide, main thread; returns the previous opener (an empty one restores the default).
    static UrlOpener SetUrlOpener(UrlOpener opener);
};

class SystemInfo {
public:
    static const std::string& deviceUniqueIdentifier();
    static const std::string& deviceModel();
};

}  // namespace engine
