/*
 * Opens an SDL window, presents a rendered UI frame in it, and feeds SDL mouse and quit events
 * back to the engine. The same checks run on SDL's offscreen driver and on x11, against an X
 * server started for the test. Environment variables choose the driver and display, so they must
 * be set before the window opens. The X test is skipped where the server is not installed.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "UiTestSupport.h"
#include "engine/core/Application.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiWindow.h"

using namespace engine;
using namespace engine::ui;

namespace {

// An X server of our own on a free display, stopped with the test.
class Xvfb {
public:
    static std::string Binary() {
        for (const char* dir : {"/usr/bin", "/usr/local/bin"})
            if (std::filesystem::exists(std::string(dir) + "/Xvfb")) return std::string(dir) + "/Xvfb";
        return {};
    }
    // The server picks a free display itself and writes its number to the pipe end passed as
    // -displayfd. A failed fork or exec shows up as an end of file before any digit, and so as
    // false.
    bool Start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        mPid = fork();
        if (mPid == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const std::string bin = Binary();
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 2);
            execl(bin.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
                  static_cast<char*>(nullptr));
            // Reached only if execl fails. _exit skips the exit handlers and stream buffers copied
            // from the test process, which belong to the parent.
            _exit(127);
        }
        // If the parent kept this write end open, the loop below would see no end of file when the
        // child dies and would sit out the timeout.
        close(fds[1]);
        // The server writes its display number once it accepts clients.
        std::string number;
        // The 20000 ms limit the wait for each character, not for the whole reply.
        pollfd p{fds[0], POLLIN, 0};
        char c;
        while (poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
        close(fds[0]);
        if (number.empty()) return false;
        mDisplay = ":" + number;
        return true;
    }
    ~Xvfb() {
        // Without this check a failed fork would lead to kill(-1, SIGTERM), which signals every
        // process the user may signal. waitpid then reaps the child.
        if (mPid > 0) {
            kill(mPid, SIGTERM);
            waitpid(mPid, nullptr, 0);
        }
    }
    const std::string& display() const { return mDisplay; }

private:
    pid_t mPid = -1;
    std::string mDisplay;
};

class WindowTest : public uitest::UiTest {
protected:
    // A window of half the screen's size with a button, and the checks every driver must pass:
    // the window shows the rendered frame, and a mouse click on it reaches the button.
    void ShowAndClick(const char* expectedDriver) {
        auto canvas = MakeCanvas();
        auto rt = MakeElement(canvas->sceneObject(), "Ok", {{0, 0}, {0, 0}, {0, 0}, {300, 100}, {100, 100}});
        rt->sceneObject()->AddComponent<Image>()->SetColor({0.2f, 0.7f, 1, 1});
        auto button = rt->sceneObject()->AddComponent<Button>();
        auto label = MakeElement(rt->sceneObject(), "Label", {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}});
        label->sceneObject()->AddComponent<Text>()->SetText("确定 OK");
        int clicks = 0;
        button->onClick().AddListener([&] { ++clicks; });
        SceneObject::Create("Events")->AddComponent<EventSystem>();

        auto window = UiWindow::Open({"UI test", 640, 360});
        ASSERT_TRUE(window);
        EXPECT_EQ(window->driver(), expectedDriver);
        auto presenter = UiPresenter::Create(window);
        Frame();
        EXPECT_EQ(presenter->framesPresented(), 1);
        const UiImage shown = window->ReadBack();
        ASSERT_EQ(shown.width(), 640);
        const ImageDifference d = CompareImages(shown, presenter->renderer()->frame(), 8);
        EXPECT_EQ(d.differingPixels, 0) << "max delta " << d.maxChannelDelta;
        // The button's centre, (250, 150) on the 1280x720 screen, is (125, 360 - 75) in the window.
        EXPECT_NEAR(shown.GetPixel(125, 285).b, 1.0f, 0.02f);

        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = 125;
        e.button.y = 285;
        // SDL copies the event into its queue, so e can be reused for the release at the same
        // position. The click is counted only after the next Frame.
        SDL_PushEvent(&e);
        e.type = SDL_MOUSEBUTTONUP;
        SDL_PushEvent(&e);
        Frame();
        EXPECT_EQ(clicks, 1);

        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        Frame();
        EXPECT_TRUE(window->closeRequested());
        EXPECT_TRUE(Application::isQuitRequested());
        // Closed here, while its display still runs.
        DestroyImmediate(presenter->sceneObject());
        // The presenter has let go of the window, so this local holds the last reference and the
        // window closes on return, before the caller's X server stops.
        EXPECT_EQ(window.use_count(), 1);
    }
};

}  // namespace

TEST_F(WindowTest, HeadlessOffscreenWindowShowsFramesAndTakesMouseInput) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ShowAndClick("offscreen");
}

TEST_F(WindowTest, RealWindowUnderXvfb) {
    if (Xvfb::Binary().empty()) GTEST_SKIP() << "Xvfb is not installed: the window test on a real X display is skipped";
    Xvfb server;
    ASSERT_TRUE(server.Start()) << "Xvfb did not report a display";
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    ShowAndClick("x11");
}
