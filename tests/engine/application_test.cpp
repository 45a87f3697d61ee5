// Quitting with an exit status, and the URL opener: OpenURL records every URL and hands it to the
// installed opener; the desktop opener starts the handler program with the URL as its one
// argument (a stand-in program on a search path of the test's own, so nothing is really opened)
// and refuses texts without a scheme.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Console.h"
#include "engine/core/DesktopUrlOpener.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

class ApplicationTest : public testsupport::EngineTest {
protected:
    void TearDown() override {
        Application::SetUrlOpener({});
        EngineTest::TearDown();
    }
};

// Waits (generously) until the file exists with content.
std::string WaitForFile(const std::filesystem::path& file) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code ec;
        if (std::filesystem::file_size(file, ec) > 0 && !ec) return testsupport::ReadFile(file);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

}  // namespace

TEST_F(ApplicationTest, TheFirstQuitRequestGivesTheExitStatus) {
    EXPECT_FALSE(Application::isQuitRequested());
    EXPECT_EQ(Application::exitCode(), 0);
    Application::Quit(3);
    Application::Quit(0);
    EXPECT_TRUE(Application::isQuitRequested());
    EXPECT_EQ(Application::exitCode(), 3);
    Restart();
    EXPECT_FALSE(Application::isQuitRequested());
    EXPECT_EQ(Application::exitCode(), 0);
}

TEST_F(ApplicationTest, OpenUrlRecordsAndHandsTheUrlToTheInstalledOpener) {
    std::vector<std::string> handed;
    {
        ScopedConsoleCapture console;
        Application::OpenURL("https://a.example.test/");
        EXPECT_TRUE(console.Contains(LogType::Log, "[platform] open URL: https://a.example.test/"));
    }
    Application::SetUrlOpener([&](const std::string& url) { handed.push_back(url); });
    Application::OpenURL("https://b.example.test/x");
    EXPECT_EQ(handed, std::vector<std::string>{"https://b.example.test/x"});
    EXPECT_EQ(Application::OpenedURLs(), (std::vector<std::string>{"https://a.example.test/", "https://b.example.test/x"}));
}

TEST_F(ApplicationTest, DesktopOpenerStartsTheHandlerWithTheUrlAsItsOneArgument) {
    const auto bin = dir() / "bin";
    std::filesystem::create_directories(bin);
    const auto out = dir() / "opened.txt";
    testsupport::WriteFile(bin / "fake-open", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + out.string() + "'\n");
    ::chmod((bin / "fake-open").c_str(), 0755);
    Application::SetUrlOpener(DesktopUrlOpener("fake-open", "/nonexistent:" + bin.string()));
    ScopedConsoleCapture console;
    // Blanks, quotes and a semicolon reach the program as one argument, not through a shell.
    const std::string url = "https://portal.example.test/h5game/qorl?a=1&b='x y';echo";
    Application::OpenURL(url);
    EXPECT_EQ(WaitForFile(out), "1|" + url);
    EXPECT_TRUE(console.Contains(LogType::Log, "[platform] open URL with fake-open: " + url));
}

TEST_F(ApplicationTest, DesktopOpenerWithoutAHandlerOrSchemeStartsNothing) {
    ScopedConsoleCapture console;
    Application::SetUrlOpener(DesktopUrlOpener("no-such-opener", dir().str()));
    Application::OpenURL("https://store.example.test/app");
    EXPECT_TRUE(console.Contains(LogType::Log, "[platform] no no-such-opener on this desktop to open the URL: https://store.example.test/app"));
    Application::SetUrlOpener(DesktopUrlOpener("sh", "/bin:/usr/bin"));
    for (const char* text : {"--help", "-e x", "store.example.test/app", "", "1http://x", "http//x"}) {
        console.Clear();
        Application::OpenURL(text);
        EXPECT_TRUE(console.Contains(LogType::Warning, std::string("[platform] not opened, no URL scheme: ") + text)) << text;
    }
    EXPECT_TRUE(HasUrlScheme("file:///sdcard/update.apk"));
    EXPECT_TRUE(HasUrlScheme("git+ssh:x"));
}
