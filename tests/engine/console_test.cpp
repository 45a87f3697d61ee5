#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/Args.h"
#include "engine/core/Console.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Math.h"

using namespace engine;

TEST(ConsoleTest, CaptureSeesLevelsAndRestoresPreviousSink) {
    std::vector<ConsoleLine> outer;
    auto previous = Console::SetSink([&](const ConsoleLine& l) { outer.push_back(l); });
    {
        ScopedConsoleCapture capture;
        Debug::Log("plain");
        Debug::LogWarning("warn");
        Debug::LogError("err");
        EXPECT_EQ(capture.Messages(LogType::Log), std::vector<std::string>{"plain"});
        EXPECT_EQ(capture.Messages(LogType::Warning), std::vector<std::string>{"warn"});
        EXPECT_EQ(capture.Messages(LogType::Error), std::vector<std::string>{"err"});
    }
    EXPECT_TRUE(outer.empty());
    Debug::Log("after");
    ASSERT_EQ(outer.size(), 1u);
    EXPECT_EQ(outer[0].message, "after");
    Console::SetSink(std::move(previous));
}

TEST(ConsoleTest, StackTraceModeIsPerLevel) {
    ScopedConsoleCapture capture;
    Console::SetStackTraceLogType(LogType::Error, StackTraceLogType::ScriptOnly);
    Console::SetStackTraceLogType(LogType::Log, StackTraceLogType::None);
    Debug::LogError("with trace");
    Debug::Log("without trace");
    Console::SetStackTraceLogType(LogType::Error, StackTraceLogType::None);
    auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FALSE(lines[0].stackTrace.empty());
    EXPECT_TRUE(lines[1].stackTrace.empty());
}

TEST(ConsoleTest, LinesFromManyThreadsArriveWhole) {
    ScopedConsoleCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) Debug::Log("thread " + std::to_string(t) + " line " + std::to_string(i));
        });
    for (auto& th : threads) th.join();
    auto lines = capture.Messages(LogType::Log);
    ASSERT_EQ(lines.size(), 1600u);
    for (const auto& l : lines) EXPECT_EQ(l.rfind("thread ", 0), 0u);
}

TEST(ArgsTest, TextFormsFollowTheScriptingLayer) {
    struct Case {
        std::any value;
        std::string text;
    };
    const std::vector<Case> cases = {
        {std::string("a"), "a"}, {"lit", "lit"}, {std::any(), ""}, {nullptr, ""}, {5, "5"}, {true, "True"},
        {false, "False"}, {2.5, "2.5"}, {0.1, "0.1"}, {1e20, "1E+20"}, {1.5f, "1.5"}, {int64_t(-7), "-7"},
        {Vector2(), "engine.Vector2"},  // other types: the full type name
    };
    for (const auto& c : cases) EXPECT_EQ(ToText(c.value), c.text);
    Args args{std::string("x"), 3};
    EXPECT_EQ(ArgAs<int>(args, 1), 3);
    EXPECT_THROW(ArgAs<double>(args, 1), InvalidCastException);
    EXPECT_THROW(ArgAs<int>(args, 5), InvalidCastException);
}

namespace {

[[gnu::noinline]] std::pair<FormatException, std::string> MakeWithTraceOfHere() {
    std::string here = CurrentStackTrace();
    return {FormatException("made here"), std::move(here)};
}

}  // namespace

TEST(ExceptionTest, RecordsTheStackWhereItWasMade) {
    auto [made, here] = MakeWithTraceOfHere();
    const std::string trace = made.StackTrace();
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.rfind("  at ", 0), 0u) << trace;
    // Below the frame of the function that made it, the recorded stack is that function's
    // callers: the place where it was made, not where its text is read.
    const std::string callers = here.substr(here.find('\n') + 1);
    EXPECT_TRUE(trace.ends_with(callers)) << trace << "\n---\n" << here;
    std::string thrownTrace;
    try {
        throw made;
    } catch (const Exception& caught) {
        thrownTrace = caught.StackTrace();
    }
    EXPECT_EQ(thrownTrace, trace);
    EXPECT_EQ(ExceptionText(made), "FormatException: made here");
    EXPECT_EQ(ExceptionText(std::runtime_error("other")), "Exception: other");
}
