// The class library's exception kinds. Every kind carries the message text exactly as the caller
// gave it (tests compare these texts) and, for argument errors, the name of the parameter.
// Thrown on any thread; nothing here allocates beyond the two strings.
#pragma once

#include <exception>
#include <string>

namespace engine {

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : mMessage(std::move(message)) {}
    const char* what() const noexcept override { return mMessage.c_str(); }
    const std::string& Message() const noexcept { return mMessage; }
    // Short kind name ("ArgumentException", ...) for log lines.
    virtual const char* KindName() const noexcept { return "Exception"; }

private:
    std::string mMessage;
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

}  // namespace engine
