// The framework's logging facade over the engine console: e (error), w (warning) and d (plain).
// The single-value forms hand their value to the console (an exception as its text); the
// argument-list forms append the text form of each argument with no separator (an empty value
// adds nothing). Any thread may log: the list forms build their line in a buffer of the calling
// thread.
#pragma once

#include <any>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Args.h"

namespace log_detail {
// A value that is neither text, nor an argument list, nor an exception.
template <class T>
concept PlainValue = !std::is_convertible_v<const T&, std::string_view> && !std::is_same_v<T, engine::Args> &&
                     !std::is_base_of_v<std::exception, T>;
}  // namespace log_detail

class Log {
public:
    static void e(std::string_view message);
    static void e(const engine::Args& args);
    // The exception's text as the class library writes it: "KindName: message", then the trace
    // of the place it was made, when the exception recorded one.
    static void e(const std::exception& ex);
    template <class T>
        requires log_detail::PlainValue<T>
    static void e(const T& value) {
        e(std::string_view(engine::ToText(std::any(value))));
    }

    static void w(std::string_view message);
    static void w(const engine::Args& args);
    static void w(const std::exception& ex);
    template <class T>
        requires log_detail::PlainValue<T>
    static void w(const T& value) {
        w(std::string_view(engine::ToText(std::any(value))));
    }

    static void d(std::string_view message);
    static void d(const engine::Args& args);

private:
    // Builds the line of an argument list in the calling thread's reused buffer.
    static const std::string& Join(const engine::Args& args);
    static std::string ExceptionLine(const std::exception& ex);
};
