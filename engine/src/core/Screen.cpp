#include "engine/core/Screen.h"

#include <string>

#include "core/EngineState.h"
#include "engine/core/Console.h"

namespace engine {

namespace {

internal::EngineState::ScreenState& TheScreen() {
    internal::EngineState& st = internal::RequireState();
    auto& screen = st.screen;
    if (!screen.initialized) {
        screen.initialized = true;
        screen.width = st.options.screenWidth;
        screen.height = st.options.screenHeight;
    }
    return screen;
}

}  // namespace

int Screen::width() { return TheScreen().width; }
int Screen::height() { return TheScreen().height; }

Resolution Screen::currentResolution() {
    const auto& screen = TheScreen();
    return Resolution{screen.width, screen.height, 60};
}

bool Screen::fullScreen() { return TheScreen().fullScreen; }
void Screen::SetFullScreen(bool value) { TheScreen().fullScreen = value; }

void Screen::SetResolution(int width, int height, bool fullscreen) {
    auto& screen = TheScreen();
    if (width <= 0 || height <= 0) {
        Debug::LogWarning("Screen.SetResolution: refused " + std::to_string(width) + "x" + std::to_string(height));
        return;
    }
    screen.width = width;
    screen.height = height;
    screen.fullScreen = fullscreen;
}

int Screen::sleepTimeout() { return TheScreen().sleepTimeout; }
void Screen::SetSleepTimeout(int value) { TheScreen().sleepTimeout = value; }

}  // namespace engine
