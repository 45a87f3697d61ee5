// The device screen: its current resolution, full-screen mode and sleep time-out. The start-up
// code records the resolution once and the quality levels change it. On this desktop platform
// the screen is the launch options' size (LaunchOptions::screenWidth/screenHeight) until a
// resolution is set; nothing is drawn. Main thread; needs a running engine.
#pragma once

namespace engine {

struct Resolution {
    int width = 0;
    int height = 0;
    int refreshRate = 60;
};

// Values of Screen::sleepTimeout besides a number of seconds.
struct SleepTimeout {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

class Screen {
public:
    static int width();
    static int height();
    // The mode the screen runs in: on a phone the same as width() x height().
    static Resolution currentResolution();
    static bool fullScreen();
    static void SetFullScreen(bool value);
    // Switches to width x height. A size that is not positive is refused with a warning line
    // and changes nothing, as a device refuses a mode it cannot show.
    static void SetResolution(int width, int height, bool fullscreen);

    static int sleepTimeout();
    static void SetSleepTimeout(int value);
};

}  // namespace engine
