// The UI components demo as a process: its scripted pointer plays the scene headless and the
// screenshots show what the script did.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/ui/UiImage.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using engine::ui::Color;
using engine::ui::UiImage;

namespace {

std::string DemoProgram() {
    const char* tools = std::getenv("SHELL_TEST_TOOLS_DIR");
    const fs::path build = tools ? fs::path(tools).parent_path() : fs::path(".");
    return (build / "demo" / "ui-components" / "ui_components_demo").string();
}

// Runs a command; its standard output and error, and its exit status.
int RunCommand(const std::string& command, std::string& output) {
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    std::array<char, 4096> buffer;
    while (size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Near(Color a, Color b) {
    auto close = [](float x, float y) { return x - y < 0.06f && y - x < 0.06f; };
    return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b);
}

}  // namespace

TEST(UiComponentsDemoTest, ScriptedRunReportsEveryComponentAndTheShotsShowIt) {
    testsupport::TempDir dir;
    const fs::path shots = dir.path() / "shots";
    std::string output;
    ASSERT_EQ(RunCommand(DemoProgram() + " --no-window --screenshot '" + shots.string() + "'", output), 0) << output;
    for (const char* line :
         {"ButtonScale clicked (1)", "ButtonMove clicked (1)", "ButtonScaleAlpha (delayed) clicked (1)",
          "Button through the overlay clicked (1)", "TextChangeScale: 第 2 关", "ToggleExt: off", "DragSlider: 85%",
          "PointerDownHander", "DragHander begin", "PointerUpHander", "DragHander end", "Joystick released",
          "LanguageChanged sent (table 2)"})
        EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;

    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(shots)) {
        auto image = UiImage::LoadPng(entry.path().string());
        ASSERT_TRUE(image) << entry.path();
        EXPECT_EQ(image->width(), 1280);
        EXPECT_EQ(image->height(), 720);
        ++count;
    }
    EXPECT_EQ(count, 18u);

    // Pixels in picture rows (y down): the highlight frame left of the delayed button is shown
    // after its release and gone once the click fired; the joystick knob leaves its rest place
    // while held and is back after the release.
    auto at = [&](const char* shot, int x, int y) { return UiImage::LoadPng((shots / shot).string())->GetPixel(x, y); };
    const Color background = Color::FromRgba8(0x16, 0x21, 0x3A);
    EXPECT_FALSE(Near(at("05-delayed-highlight.png", 512, 200), background));
    EXPECT_TRUE(Near(at("07-delayed-clicked.png", 512, 200), background));
    const Color knob = Color::FromRgba8(0x38, 0xB6, 0xFF);
    EXPECT_TRUE(Near(at("01-start.png", 160, 575), knob));
    EXPECT_FALSE(Near(at("14-joystick-clamped.png", 160, 575), knob));
    EXPECT_TRUE(Near(at("16-joystick-released.png", 160, 575), knob));
}
