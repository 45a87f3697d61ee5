/*
 * Serves launch options, run settings and the quit request out of the shared EngineState. The
 * accessors go through RequireState, which throws when the engine is not running; isPlaying and
 * deviceModel are the exceptions. Returned string references mostly point into that state, so they
 * end with Engine::Shutdown, which deletes it. The URL opener is kept outside the state and
 * therefore outlasts an engine run.
 */
#include "engine/core/Application.h"

#include <fstream>
#include <utility>

#include "core/EngineState.h"
#include "engine/core/Console.h"

namespace engine {

using internal::RequireState;

const char* RuntimePlatformName(RuntimePlatform p) {
    switch (p) {
        case RuntimePlatform::WindowsEditor: return "WindowsEditor";
        case RuntimePlatform::WindowsPlayer: return "WindowsPlayer";
        case RuntimePlatform::LinuxPlayer: return "LinuxPlayer";
        case RuntimePlatform::LinuxEditor: return "LinuxEditor";
        case RuntimePlatform::Android: return "Android";
    }
    // Reached only by a value that is not one of the enumerators above.
    return "Unknown";
}

const std::string& Application::dataPath() { return RequireState().options.dataPath; }
const std::string& Application::packagedDataPath() { return RequireState().options.packagedPath; }
const std::string& Application::writableDataPath() { return RequireState().options.writablePath; }
RuntimePlatform Application::platform() { return RequireState().options.platform; }
bool Application::isEditor() { return RequireState().options.isEditor; }
// Uses State() rather than RequireState(), so asking before Initialize or after Shutdown gives
// false instead of throwing.
bool Application::isPlaying() { return internal::State() != nullptr; }
const std::string& Application::version() { return RequireState().options.version; }
const std::string& Application::companyName() { return RequireState().options.companyName; }
const std::string& Application::productName() { return RequireState().options.productName; }
const std::string& Application::identifier() { return RequireState().options.identifier; }
SystemLanguage Application::systemLanguage() { return RequireState().options.systemLanguage; }
bool Application::runInBackground() { return RequireState().runInBackground; }
void Application::SetRunInBackground(bool value) { RequireState().runInBackground = value; }
int Application::targetFrameRate() { return RequireState().targetFrameRate; }
// Stored as given; Engine::RunRealtime takes zero or less as 60.
void Application::SetTargetFrameRate(int fps) { RequireState().targetFrameRate = fps; }
void Application::Quit(int exitCode) {
    auto& state = RequireState();
    // The first request wins: Quit(3) followed by Quit(0) leaves exit code 3. RunRealtime tests
    // the flag between frames, so the current frame still finishes.
    if (state.quitRequested) return;
    state.quitRequested = true;
    state.exitCode = exitCode;
}
bool Application::isQuitRequested() { return RequireState().quitRequested; }
int Application::exitCode() { return RequireState().exitCode; }

namespace {
Application::UrlOpener& Opener() {
    static Application::UrlOpener opener;
    return opener;
}
}  // namespace

void Application::OpenURL(const std::string& url) {
    // Recorded before the opener runs, so the URL is listed whether or not opening it works.
    RequireState().openedUrls.push_back(url);
    if (Opener())
        Opener()(url);
    else
        Debug::Log("[platform] open URL: " + url);
}

// Hands back the previous opener so a caller can restore it; an empty one brings back the log
// line.
Application::UrlOpener Application::SetUrlOpener(UrlOpener opener) { return std::exchange(Opener(), std::move(opener)); }

std::vector<std::string> Application::OpenedURLs() { return RequireState().openedUrls; }

// ApplyDefaults fills this from the machine id when the launch options leave it empty.
const std::string& SystemInfo::deviceUniqueIdentifier() { return RequireState().options.deviceUniqueIdentifier; }

const std::string& SystemInfo::deviceModel() {
    static const std::string model = "Desktop";
    return model;
}

}  // namespace engine
