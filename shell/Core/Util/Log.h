// The framework's logging facade over the engine console: e (error), w (warning) and d (plain).
// The single-value forms hand their value to the console; the argument-list forms append the
// text form of each argument with no separator (an empty value adds nothing). Any thread may
// log: the list forms build their line in a buffer of the calling thread.
#pragma once

#include <any>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Args.h"

class Log {
public:
    static void e(std::string_view message);
    static void e(const engine::Args& args);
    template <class T>
        requires(!std::is_convertible_v<const T&, std::string_view> && !std::is_same_v<T, engine::Args>)
    static void e(const T& value) {
        e(std::string_view(engine::ToText(std::any(value))));
    }

    static void w(std::string_view message);
    static void w(const engine::Args& args);
    template <class T>
        requires(!std::is_convertible_v<const T&, std::string_view> && !std::is_same_v<T, engine::Args>)
    static void w(const T& value) {
        w(std::string_view(engine::ToText(std::any(value))));
    }

    static void d(std::string_view message);
    static void d(const engine::Args& args);

private:
    // Builds the line of an argument list in the calling thread's reused buffer.
    static const std::string& Join(const engine::Args& args);
};
