#include "Core/Util/Log.h"

#include "engine/core/Console.h"

namespace {
thread_local std::string strBuff;
}

const std::string& Log::Join(const engine::Args& args) {
    strBuff.clear();
    for (const auto& a : args) strBuff += engine::ToText(a);
    return strBuff;
}

void Log::e(std::string_view message) { engine::Debug::LogError(message); }
void Log::e(const engine::Args& args) { engine::Debug::LogError(Join(args)); }
void Log::w(std::string_view message) { engine::Debug::LogWarning(message); }
void Log::w(const engine::Args& args) { engine::Debug::LogWarning(Join(args)); }
void Log::d(std::string_view message) { engine::Debug::Log(message); }
void Log::d(const engine::Args& args) { engine::Debug::Log(Join(args)); }
