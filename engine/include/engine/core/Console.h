// The engine console: plain, warning and error lines, a stack-trace mode per level, and a
// replaceable sink (stderr by default; ScopedConsoleCapture for tests). Any thread may log;
// lines reach the sink one at a time, in the order the calls took the console lock.
#pragma once

#include <exception>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };
enum class StackTraceLogType { None = 0, ScriptOnly = 1, Full = 2 };

const char* LogTypeName(LogType type);

struct ConsoleLine {
    LogType type;
    std::string message;
    std::string stackTrace;  // empty unless the level's stack-trace mode asks for one
};

class Console {
public:
    using Sink = std::function<void(const ConsoleLine&)>;

    static void SetStackTraceLogType(LogType type, StackTraceLogType mode);
    static StackTraceLogType GetStackTraceLogType(LogType type);

    // Replaces the sink and returns the previous one. An empty sink restores stderr.
    static Sink SetSink(Sink sink);

    static void Write(LogType type, std::string_view message);
};

// Short names kept close to the engine's scripting API.
class Debug {
public:
    static void Log(std::string_view message) { Console::Write(LogType::Log, message); }
    static void LogWarning(std::string_view message) { Console::Write(LogType::Warning, message); }
    static void LogError(std::string_view message) { Console::Write(LogType::Error, message); }
    // Reports an uncaught exception the way the engine does for hooks and routines.
    static void LogException(const std::exception& e);
    static void LogException(std::exception_ptr e);
};

// A stack trace of the calling thread as text, one "  at ..." line per frame (may be empty).
std::string CurrentStackTrace(int skipFrames = 1);
// The same text for return addresses taken earlier (an exception's, for one).
std::string FormatStackTrace(std::span<void* const> frames);

// Captures every console line while alive and restores the previous sink afterwards.
// Optionally forwards to the previous sink too (off by default, so expected lines stay quiet).
class ScopedConsoleCapture {
public:
    explicit ScopedConsoleCapture(bool forward = false);
    ~ScopedConsoleCapture();
    ScopedConsoleCapture(const ScopedConsoleCapture&) = delete;
    ScopedConsoleCapture& operator=(const ScopedConsoleCapture&) = delete;

    std::vector<ConsoleLine> Lines() const;
    std::vector<std::string> Messages(LogType type) const;
    bool Contains(std::string_view text) const;
    bool Contains(LogType type, std::string_view text) const;
    size_t Count(LogType type) const;
    void Clear();

private:
    mutable std::mutex mMutex;
    std::vector<ConsoleLine> mLines;
    Console::Sink mPrevious;
    bool mForward;
};

}  // namespace engine
