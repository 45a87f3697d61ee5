// The class library's exception kinds. Every kind carries the message text exactly as the caller
// gave it (tests compare these texts) and, for argument errors, the name of the parameter.
//
// Each exception records the stack of the thread where it was made: up to kMaxFrames return
// addresses, taken by the same unwinder as the console's traces and turned into text only when
// StackTrace() is asked for. The walk costs a few microseconds, bounded by kMaxFrames, about
// twice a throw and catch of a plain exception (bench/exceptions); nothing here allocates beyond
// the two strings. Thrown on any thread.
#pragma once

#include <array>
#include <exception>
#include <span>
#include <string>
#include <string_view>

namespace engine {

class Exception : public std::exception {
public:
    static constexpr int kMaxFrames = 16;

    explicit Exception(std::string message);
    const char* what() const noexcept override { return mMessage.c_str(); }
    const std::string& Message() const noexcept { return mMessage; }
    // Short kind name ("ArgumentException", ...) for log lines.
    virtual const char* KindName() const noexcept { return "Exception"; }
    // The stack where the exception was made, one "  at ..." line per frame as the console
    // writes traces; empty when none could be taken.
    std::string StackTrace() const;
    // The return addresses behind StackTrace, innermost first.
    std::span<void* const> Frames() const noexcept { return {mFrames.data(), static_cast<size_t>(mFrameCount)}; }

private:
    std::string mMessage;
    std::array<void*, kMaxFrames> mFrames;
    int mFrameCount = 0;
};

#define ENGINE_DECLARE_EXCEPTION(Name, Base)                                  \
    class Name : public Base {                                                \
    public:                                                                   \
        using Base::Base;                                                     \
        const char* KindName() const noexcept override { return #Name; }      \
    };

class ArgumentException : public Exception {
public:
    explicit ArgumentException(std::string message, std::string paramName = {})
        : Exception(std::move(message)), mParamName(std::move(paramName)) {}
    const std::string& ParamName() const noexcept { return mParamName; }
    const char* KindName() const noexcept override { return "ArgumentException"; }

private:
    std::string mParamName;
};

// Argument-null errors are usually raised with only the parameter name; the message then is the
// class library's standard text.
class ArgumentNullException : public ArgumentException {
public:
    explicit ArgumentNullException(std::string paramName)
        : ArgumentException("Value cannot be null.", std::move(paramName)) {}
    ArgumentNullException(std::string paramName, std::string message)
        : ArgumentException(std::move(message), std::move(paramName)) {}
    const char* KindName() const noexcept override { return "ArgumentNullException"; }
};

class ArgumentOutOfRangeException : public ArgumentException {
public:
    explicit ArgumentOutOfRangeException(std::string paramName)
        : ArgumentException("Specified argument was out of the range of valid values.", std::move(paramName)) {}
    ArgumentOutOfRangeException(std::string paramName, std::string message)
        : ArgumentException(std::move(message), std::move(paramName)) {}
    const char* KindName() const noexcept override { return "ArgumentOutOfRangeException"; }
};

ENGINE_DECLARE_EXCEPTION(FormatException, Exception)
ENGINE_DECLARE_EXCEPTION(OverflowException, Exception)
ENGINE_DECLARE_EXCEPTION(InvalidOperationException, Exception)
ENGINE_DECLARE_EXCEPTION(InvalidCastException, Exception)
ENGINE_DECLARE_EXCEPTION(NullReferenceException, Exception)
ENGINE_DECLARE_EXCEPTION(IOException, Exception)
ENGINE_DECLARE_EXCEPTION(FileNotFoundException, IOException)
ENGINE_DECLARE_EXCEPTION(DirectoryNotFoundException, IOException)
ENGINE_DECLARE_EXCEPTION(EndOfStreamException, IOException)
ENGINE_DECLARE_EXCEPTION(ObjectDisposedException, InvalidOperationException)
ENGINE_DECLARE_EXCEPTION(UnauthorizedAccessException, Exception)
ENGINE_DECLARE_EXCEPTION(CryptographicException, Exception)
ENGINE_DECLARE_EXCEPTION(KeyNotFoundException, Exception)
ENGINE_DECLARE_EXCEPTION(NotSupportedException, Exception)
ENGINE_DECLARE_EXCEPTION(TimeoutException, Exception)
// Raised when an engine operation is used on an object that has been destroyed.
ENGINE_DECLARE_EXCEPTION(MissingReferenceException, Exception)

#undef ENGINE_DECLARE_EXCEPTION

// The text of an exception as the class library writes it: "KindName: message" for the engine's
// kinds, "Exception: what()" for others.
std::string ExceptionText(const std::exception& e);

// The class library's error for a file that could not be opened: `err` is the system error met
// on `path`. FileNotFoundException, DirectoryNotFoundException (also for a missing folder on the
// way), UnauthorizedAccessException (refused access, a folder given as a file, a read-only file
// system) or IOException, with the path in the message.
[[noreturn]] void ThrowFileError(int err, const std::string& path);
// An IOException "<what> '<path>': <system error text>" for a failure of an open file (a read,
// a write, a flush, a rename) that has no kind of its own.
[[noreturn]] void ThrowIOError(std::string_view what, const std::string& path, int err);

}  // namespace engine
