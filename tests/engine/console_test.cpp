/*
 * Tests the console's replaceable sink, its capture scope and per-level stack traces, then the
 * text and cast rules of type-erased arguments, and last the stack an exception records. Debug
 * calls end up in whichever sink is installed, and that sink is shared by the whole process, so
 * captures are held in a scope and a sink installed by hand is put back before its test ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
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
    // The capture takes the sink's place and does not forward to it, so none of the three lines
    // above reach `outer`. Once the block ends, "after" does.
    EXPECT_TRUE(outer.empty());
    Debug::Log("after");
    ASSERT_EQ(outer.size(), 1u);
    EXPECT_EQ(outer[0].message, "after");
    // The installed lambda refers to the local `outer`, so it must be gone before this function
    // returns.
    Console::SetSink(std::move(previous));
}

TEST(ConsoleTest, StackTraceModeIsPerLevel) {
    ScopedConsoleCapture capture;
    Console::SetStackTraceLogType(LogType::Error, StackTraceLogType::ScriptOnly);
    Console::SetStackTraceLogType(LogType::Log, StackTraceLogType::None);
    Debug::LogError("with trace");
    Debug::Log("without trace");
    // The mode belongs to the console, not to the capture, so it has to be reset here. The line
    // already captured keeps its trace.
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
    // 8 threads times 200 lines. The joins above ensure that every line has been logged before the
    // count.
    ASSERT_EQ(lines.size(), 1600u);
    // `rfind` with position 0 tests for a prefix only. A line cut up by another thread's text
    // could fail it.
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
    // The stored type must match exactly: the int 3 is not widened to double. An index past the
    // two arguments throws the same exception.
    EXPECT_THROW(ArgAs<double>(args, 1), InvalidCastException);
    EXPECT_THROW(ArgAs<int>(args, 5), InvalidCastException);
}

namespace {

// Must not be inlined: with a frame of its own, return address 0 points into the calling test,
// which is the address looked for in the recorded frames.
[[gnu::noinline]] FormatException MakeHere(void** returnAddress) {
    *returnAddress = __builtin_extract_return_addr(__builtin_return_address(0));
    return FormatException("made here");
}

}  // namespace

TEST(ExceptionTest, RecordsTheStackWhereItWasMade) {
    void* callSite = nullptr;
    const FormatException made = MakeHere(&callSite);
    // The return address into this test at the call of MakeHere is on the recorded stack: it was
    // taken where the exception was made, not where it is read.
    const auto frames = made.Frames();
    EXPECT_NE(std::find(frames.begin(), frames.end(), callSite), frames.end());
    const std::string trace = made.StackTrace();
    EXPECT_EQ(trace.rfind("  at ", 0), 0u) << trace;
    std::string thrownTrace;
    try {
        throw made;
    } catch (const Exception& caught) {
        thrownTrace = caught.StackTrace();
    }
    // Throwing copies `made`, and the copy carries the original trace instead of recording a new
    // one at the throw.
    EXPECT_EQ(thrownTrace, trace);
    EXPECT_EQ(ExceptionText(made), "FormatException: made here");
    EXPECT_EQ(ExceptionText(std::runtime_error("other")), "Exception: other");
}
