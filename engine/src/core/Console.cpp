/*
 * Routes log lines to one process-wide sink, or to stderr when none is set, and builds the stack
 * traces attached to them. Write reads the trace mode for the line's type, captures a trace if
 * asked, then delivers the line under the console mutex. ScopedConsoleCapture installs itself as
 * the sink for its lifetime, records lines under its own mutex and can pass them on to the sink it
 * replaced.
 */
#include "engine/core/Console.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/core/Exceptions.h"

namespace engine {
namespace {

struct ConsoleState {
    std::mutex mutex;
    Console::Sink sink;
    // Indexed by the numeric value of LogType, so a new enumerator needs another slot. Traces are
    // off for each type until SetStackTraceLogType is called.
    std::array<StackTraceLogType, 5> modes{StackTraceLogType::None, StackTraceLogType::None, StackTraceLogType::None,
                                           StackTraceLogType::None, StackTraceLogType::None};
};

// Never destroyed, so that objects destroyed at process exit may still log.
ConsoleState& State() {
    static ConsoleState* state = new ConsoleState();
    return *state;
}

void WriteToStderr(const ConsoleLine& line) {
    const char* prefix = "";
    switch (line.type) {
        case LogType::Warning: prefix = "warning: "; break;
        case LogType::Error:
        case LogType::Assert:
        case LogType::Exception: prefix = "error: "; break;
        case LogType::Log: break;
    }
    // The line and its trace are joined first so that they go out in a single fwrite.
    std::string text = prefix + line.message + "\n";
    if (!line.stackTrace.empty()) text += line.stackTrace;
    std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace

const char* LogTypeName(LogType type) {
    switch (type) {
        case LogType::Error: return "Error";
        case LogType::Assert: return "Assert";
        case LogType::Warning: return "Warning";
        case LogType::Log: return "Log";
        case LogType::Exception: return "Exception";
    }
    return "Log";
}

void Console::SetStackTraceLogType(LogType type, StackTraceLogType mode) {
    std::lock_guard lock(State().mutex);
    State().modes[static_cast<size_t>(type)] = mode;
}

StackTraceLogType Console::GetStackTraceLogType(LogType type) {
    std::lock_guard lock(State().mutex);
    return State().modes[static_cast<size_t>(type)];
}

// Returns the replaced sink so that the caller can put it back later.
Console::Sink Console::SetSink(Sink sink) {
    std::lock_guard lock(State().mutex);
    Sink previous = std::move(State().sink);
    State().sink = std::move(sink);
    return previous;
}

void Console::Write(LogType type, std::string_view message) {
    ConsoleState& state = State();
    ConsoleLine line{type, std::string(message), {}};
    StackTraceLogType mode;
    {
        // Held only to read the mode, so other threads are not blocked while the trace is being
        // captured.
        std::lock_guard lock(state.mutex);
        mode = state.modes[static_cast<size_t>(type)];
    }
    // Skips two frames, CurrentStackTrace and Write, so that the trace starts at Write's caller.
    if (mode != StackTraceLogType::None) line.stackTrace = CurrentStackTrace(2);
    // Held while the sink runs, so lines are delivered one at a time. The mutex is not recursive:
    // a sink must not log or call other Console functions.
    std::lock_guard lock(state.mutex);
    if (state.sink)
        state.sink(line);
    else
        WriteToStderr(line);
}

// Logged as Error, not Exception, so Error's trace mode applies and captures must look for it
// under Error.
void Debug::LogException(const std::exception& e) { Console::Write(LogType::Error, ExceptionText(e)); }

void Debug::LogException(std::exception_ptr e) {
    try {
        std::rethrow_exception(std::move(e));
    } catch (const std::exception& ex) {
        LogException(ex);
    } catch (...) {
        Console::Write(LogType::Error, "Exception: unknown exception");
    }
}

std::string CurrentStackTrace(int skipFrames) {
    void* frames[48];
    const int count = backtrace(frames, 48);
    // With 10 frames captured and 2 to skip, 8 are formatted; skipping all of them gives empty
    // text. Captures stop at 48 frames.
    if (skipFrames >= count) return {};
    return FormatStackTrace(std::span<void* const>(frames + skipFrames, static_cast<size_t>(count - skipFrames)));
}

std::string FormatStackTrace(std::span<void* const> frames) {
    if (frames.empty()) return {};
    const int count = static_cast<int>(frames.size());
    // backtrace_symbols returns one malloc'ed block that also contains the strings, so only the
    // outer pointer is freed.
    std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames.data(), count), &std::free);
    if (!symbols) return {};
    std::string out;
    for (int i = 0; i < count; ++i) {
        std::string symbol = symbols.get()[i];
        // "module(mangled+0x12) [0x...]": show the demangled function where there is one.
        auto open = symbol.find('('), plus = symbol.find('+', open == std::string::npos ? 0 : open);
        // For "lib.so(_Z3foov+0x12)", open is 6 and plus is 14, giving the 7 characters "_Z3foov".
        // In "app(+0x12)" there is no name between the two, so the raw symbol is kept.
        if (open != std::string::npos && plus != std::string::npos && plus > open + 1) {
            std::string mangled = symbol.substr(open + 1, plus - open - 1);
            int status = 0;
            std::unique_ptr<char, decltype(&std::free)> demangled(
                abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), &std::free);
            // A name that does not demangle leaves the raw symbol in the output.
            if (status == 0 && demangled) symbol = demangled.get();
        }
        out += "  at " + symbol + "\n";
    }
    return out;
}

ScopedConsoleCapture::ScopedConsoleCapture(bool forward) : mForward(forward) {
    // The sink holds this object's address, so the capture must stay in place until its destructor
    // has run.
    mPrevious = Console::SetSink([this](const ConsoleLine& line) {
        {
            std::lock_guard lock(mMutex);
            mLines.push_back(line);
        }
        // Forwarding goes straight to the previous sink or stderr; calling Console::Write here
        // would lock the console mutex a second time.
        if (mForward) {
            if (mPrevious)
                mPrevious(line);
            else
                WriteToStderr(line);
        }
    });
}

// Nested captures must end in reverse order of creation, or an outer one would remove the inner
// one's sink.
ScopedConsoleCapture::~ScopedConsoleCapture() { Console::SetSink(std::move(mPrevious)); }

std::vector<ConsoleLine> ScopedConsoleCapture::Lines() const {
    std::lock_guard lock(mMutex);
    return mLines;
}

std::vector<std::string> ScopedConsoleCapture::Messages(LogType type) const {
    std::lock_guard lock(mMutex);
    std::vector<std::string> out;
    for (const auto& l : mLines)
        if (l.type == type) out.push_back(l.message);
    return out;
}

// A case-sensitive substring search over message text only; stack traces are not searched.
bool ScopedConsoleCapture::Contains(std::string_view text) const {
    std::lock_guard lock(mMutex);
    for (const auto& l : mLines)
        if (l.message.find(text) != std::string::npos) return true;
    return false;
}

bool ScopedConsoleCapture::Contains(LogType type, std::string_view text) const {
    std::lock_guard lock(mMutex);
    for (const auto& l : mLines)
        if (l.type == type && l.message.find(text) != std::string::npos) return true;
    return false;
}

size_t ScopedConsoleCapture::Count(LogType type) const {
    std::lock_guard lock(mMutex);
    size_t n = 0;
    for (const auto& l : mLines)
        if (l.type == type) ++n;
    return n;
}

void ScopedConsoleCapture::Clear() {
    std::lock_guard lock(mMutex);
    mLines.clear();
}

}  // namespace engine
