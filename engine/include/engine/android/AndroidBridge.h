// The engine's bridge to Android classes. Code reaches a Java class by name (AndroidClass),
// calls its static methods and reads its static fields, and gets Java objects back
// (AndroidObject) whose instance methods and fields it reaches the same way. The game's current
// activity is the static field "currentActivity" of the engine's player class.
//
// Handles: every non-null AndroidClass or AndroidObject is one live handle on a Java reference.
// Release it with Dispose() as soon as it is no longer needed (the destructor does it too);
// AndroidBridge::LiveHandleCount() says how many are held, so callers and tests can check that a
// road released what it took. Handles move, they do not copy.
//
// Failures are raised the way the device raises them: an AndroidJavaException whose message is
// the Java exception's class and text ("java.lang.ClassNotFoundException: a.b.C",
// "java.lang.NoSuchMethodError: no static method with name='m' signature='()V' in class La/b/C;").
// An exception thrown by the Java side's own code arrives as an AndroidJavaException too. Calls
// on a null or disposed handle raise engine::NullReferenceException.
//
// Which Java side answers is the platform variant's business: on this desktop platform it is the
// registry of AndroidDesktop.h, which tests and the launcher fill. Calls run synchronously on the
// calling thread; the bridge itself may be used from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Exceptions.h"

namespace engine {

class AndroidPeer;
// A reference held on the Java side (inside the VM); not a counted handle.
using AndroidRef = std::shared_ptr<AndroidPeer>;
// A Java value: null (monostate), boolean, int, long, float, double, String or an object.
using AndroidValue = std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string, AndroidRef>;
using AndroidArgs = std::vector<AndroidValue>;

class AndroidJavaException : public Exception {
public:
    using Exception::Exception;
    const char* KindName() const noexcept override { return "AndroidJavaException"; }
};

// One Java class or object as a platform variant implements it. Invoke and Read return nothing
// when the peer has no such method or field; the bridge then raises the device's error text.
// They may throw to signal an exception raised by the Java code itself.
class AndroidPeer {
public:
    virtual ~AndroidPeer() = default;
    // The Java class name with dots ("android.os.Process").
    virtual std::string ClassName() const = 0;
    virtual std::optional<AndroidValue> Invoke(const std::string& method, const AndroidArgs& args) = 0;
    virtual std::optional<AndroidValue> Read(const std::string& field) = 0;
};

class AndroidBridge {
public:
    // The engine's player class and its static field holding the game's current activity.
    static constexpr const char* kPlayerClass = "org.launchshell.engine.Player";
    static constexpr const char* kCurrentActivityField = "currentActivity";

    // Handles not yet released (any thread).
    static int LiveHandleCount() noexcept;

    // Implemented by the platform variant: the class of that name, or null when there is none.
    static AndroidRef FindClass(const std::string& name);

    // The JNI type code of a value ("I", "Ljava/lang/String;", "La/b/C;"); used in error texts.
    static std::string TypeCode(const AndroidValue& value);
    // "(<argument codes>)<return code>".
    static std::string Signature(const AndroidArgs& args, const char* returnCode);

    // The checked primitives behind the templates of AndroidClass and AndroidObject.
    static AndroidValue Invoke(const AndroidRef& target, bool isStatic, const std::string& method,
                               const AndroidArgs& args, const char* returnCode);
    static AndroidValue Read(const AndroidRef& target, bool isStatic, const std::string& field, const char* typeCode);
    [[noreturn]] static void ThrowNoSuchMethod(const AndroidRef& target, bool isStatic, const std::string& method,
                                               const AndroidArgs& args, const char* returnCode);
    [[noreturn]] static void ThrowNoSuchField(const AndroidRef& target, const std::string& field, const char* typeCode);

private:
    friend class AndroidHandle;
    static std::atomic<int>& Counter() noexcept;
};

// A counted handle on one Java reference (base of AndroidClass and AndroidObject).
class AndroidHandle {
public:
    AndroidHandle() noexcept = default;
    explicit AndroidHandle(AndroidRef ref) noexcept;
    ~AndroidHandle();
    AndroidHandle(AndroidHandle&& other) noexcept;
    AndroidHandle& operator=(AndroidHandle&& other) noexcept;
    AndroidHandle(const AndroidHandle&) = delete;
    AndroidHandle& operator=(const AndroidHandle&) = delete;

    // True while the handle holds a reference (not null, not disposed).
    explicit operator bool() const noexcept { return mRef != nullptr; }
    // Releases the reference; later calls through this handle raise NullReferenceException.
    void Dispose() noexcept;
    // The Java class name of the referenced object.
    std::string ClassName() const;
    // The reference itself, to pass the object as an argument or to compare identity.
    const AndroidRef& ref() const noexcept { return mRef; }

protected:
    const AndroidRef& Require() const;

private:
    AndroidRef mRef;
};

class AndroidObject;

namespace android_detail {

template <class T>
struct ReturnCode;
template <> struct ReturnCode<void> { static constexpr const char* value = "V"; };
template <> struct ReturnCode<bool> { static constexpr const char* value = "Z"; };
template <> struct ReturnCode<int32_t> { static constexpr const char* value = "I"; };
template <> struct ReturnCode<int64_t> { static constexpr const char* value = "J"; };
template <> struct ReturnCode<float> { static constexpr const char* value = "F"; };
template <> struct ReturnCode<double> { static constexpr const char* value = "D"; };
template <> struct ReturnCode<std::string> { static constexpr const char* value = "Ljava/lang/String;"; };
template <> struct ReturnCode<std::optional<std::string>> { static constexpr const char* value = "Ljava/lang/String;"; };
template <> struct ReturnCode<AndroidObject> { static constexpr const char* value = "Ljava/lang/Object;"; };

inline AndroidValue ToValue(bool v) { return v; }
inline AndroidValue ToValue(int32_t v) { return v; }
inline AndroidValue ToValue(int64_t v) { return v; }
inline AndroidValue ToValue(float v) { return v; }
inline AndroidValue ToValue(double v) { return v; }
inline AndroidValue ToValue(const std::string& v) { return v; }
inline AndroidValue ToValue(const char* v) { return v ? AndroidValue(std::string(v)) : AndroidValue(); }
inline AndroidValue ToValue(std::nullptr_t) { return {}; }
inline AndroidValue ToValue(const AndroidHandle& h) { return h ? AndroidValue(h.ref()) : AndroidValue(); }
inline AndroidValue ToValue(const AndroidRef& r) { return r ? AndroidValue(r) : AndroidValue(); }
inline AndroidValue ToValue(const AndroidValue& v) { return v; }

// The checked call and field read behind the templates below (defined at the end of this file).
template <class R>
R CallAs(const AndroidRef& target, bool isStatic, const std::string& method, const AndroidArgs& args);
template <class R>
R ReadAs(const AndroidRef& target, bool isStatic, const std::string& field);

}  // namespace android_detail

// A handle on a Java object (for example the current activity).
class AndroidObject : public AndroidHandle {
public:
    using AndroidHandle::AndroidHandle;

    // Calls an instance method. R is void, bool, int32_t, int64_t, float, double, std::string
    // (a Java null gives ""), std::optional<std::string> (null kept) or AndroidObject (null kept
    // as a null handle).
    template <class R = void, class... A>
    R Call(const std::string& method, const A&... args) const {
        return android_detail::CallAs<R>(Require(), false, method, AndroidArgs{android_detail::ToValue(args)...});
    }
    // Reads an instance field (same types as Call, except void).
    template <class R>
    R Get(const std::string& field) const {
        return android_detail::ReadAs<R>(Require(), false, field);
    }
};

// A handle on a Java class, found by its dotted name.
class AndroidClass : public AndroidHandle {
public:
    // Raises AndroidJavaException "java.lang.ClassNotFoundException: <name>" when no such class.
    explicit AndroidClass(const std::string& className);

    template <class R = void, class... A>
    R CallStatic(const std::string& method, const A&... args) const {
        return android_detail::CallAs<R>(Require(), true, method, AndroidArgs{android_detail::ToValue(args)...});
    }
    template <class R>
    R GetStatic(const std::string& field) const {
        return android_detail::ReadAs<R>(Require(), true, field);
    }
};

namespace android_detail {

// Whether the value's Java type is what the caller asked for. A null fits a String or an object.
template <class R>
bool Fits(const AndroidValue& v) {
    if constexpr (std::is_void_v<R>) {
        return true;
    } else if constexpr (std::is_same_v<R, std::string> || std::is_same_v<R, std::optional<std::string>>) {
        return std::holds_alternative<std::string>(v) || std::holds_alternative<std::monostate>(v);
    } else if constexpr (std::is_same_v<R, AndroidObject>) {
        return std::holds_alternative<AndroidRef>(v) || std::holds_alternative<std::monostate>(v);
    } else {
        return std::holds_alternative<R>(v);
    }
}

template <class R>
R FromValue(AndroidValue&& v) {
    if constexpr (std::is_void_v<R>) {
        return;
    } else if constexpr (std::is_same_v<R, std::string>) {
        if (auto* s = std::get_if<std::string>(&v)) return std::move(*s);
        return std::string();
    } else if constexpr (std::is_same_v<R, std::optional<std::string>>) {
        if (auto* s = std::get_if<std::string>(&v)) return std::move(*s);
        return std::nullopt;
    } else if constexpr (std::is_same_v<R, AndroidObject>) {
        if (auto* r = std::get_if<AndroidRef>(&v)) return AndroidObject(std::move(*r));
        return AndroidObject();
    } else {
        return std::get<R>(v);
    }
}

// A value of another Java type than asked for means the device would not have found a member
// with that signature: the same error as a missing member.
template <class R>
R CallAs(const AndroidRef& target, bool isStatic, const std::string& method, const AndroidArgs& args) {
    const char* code = ReturnCode<R>::value;
    AndroidValue v = AndroidBridge::Invoke(target, isStatic, method, args, code);
    if (!Fits<R>(v)) AndroidBridge::ThrowNoSuchMethod(target, isStatic, method, args, code);
    return FromValue<R>(std::move(v));
}

template <class R>
R ReadAs(const AndroidRef& target, bool isStatic, const std::string& field) {
    static_assert(!std::is_void_v<R>, "a field has a type");
    const char* code = ReturnCode<R>::value;
    AndroidValue v = AndroidBridge::Read(target, isStatic, field, code);
    if (!Fits<R>(v)) AndroidBridge::ThrowNoSuchField(target, field, code);
    return FromValue<R>(std::move(v));
}

}  // namespace android_detail

}  // namespace engine
