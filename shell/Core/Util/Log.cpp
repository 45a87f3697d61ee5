/*
 * Sends each message to the engine console at the severity of the function used. Argument lists
 * pass through Join and exceptions through ExceptionLine first, so each call gives one message.
 */
#include "Core/Util/Log.h"

#include "engine/core/Console.h"
#include "engine/core/Exceptions.h"

namespace {
// One buffer per thread needs no lock, but the reference Join returns holds its text only until
// the next Join on that thread.
thread_local std::string strBuff;
}

const std::string& Log::Join(const engine::Args& args) {
    strBuff.clear();
    for (const auto& a : args) strBuff += engine::ToText(a);
    return strBuff;
}

std::string Log::ExceptionLine(const std::exception& ex) {
    std::string line = engine::ExceptionText(ex);
    // A std::exception from outside the engine gives null here, and its line then ends without a
    // trace.
    const auto* made = dynamic_cast<const engine::Exception*>(&ex);
    std::string trace = made ? made->StackTrace() : std::string();
    if (!trace.empty() && trace.back() == '\n') trace.pop_back();
    if (!trace.empty()) line.append("\n").append(trace);
    return line;
}

void Log::e(std::string_view message) { engine::Debug::LogError(message); }
void Log::e(const engine::Args& args) { engine::Debug::LogError(Join(args)); }
void Log::e(const std::exception& ex) { engine::Debug::LogError(ExceptionLine(ex)); }
void Log::w(std::string_view message) { engine::Debug::LogWarning(message); }
void Log::w(const engine::Args& args) { engine::Debug::LogWarning(Join(args)); }
void Log::w(const std::exception& ex) { engine::Debug::LogWarning(ExceptionLine(ex)); }
void Log::d(std::string_view message) { engine::Debug::Log(message); }
void Log::d(const engine::Args& args) { engine::Debug::Log(Join(args)); }
