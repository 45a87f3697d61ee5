// The platform-independent half of the Android bridge: handles, signatures and the device's
// error texts. The Java side (FindClass) comes from the platform variant.
#include "engine/android/AndroidBridge.h"

#include <algorithm>

namespace engine {

namespace {

// "a.b.C" -> "La/b/C;"
std::string ClassDescriptor(const std::string& className) {
    std::string d = className;
    std::replace(d.begin(), d.end(), '.', '/');
    return "L" + d + ";";
}

// A null target is reported as java.lang.Object, so building an error text never dereferences it.
std::string TargetClassName(const AndroidRef& target) { return target ? target->ClassName() : std::string("java.lang.Object"); }

}  // namespace

// Counts the handles that hold a reference, not the Java objects: two handles on one object count
// as two. The AndroidHandle constructor adds and Dispose subtracts; moves leave the number alone.
// It is atomic, so handles may come and go on different threads.
std::atomic<int>& AndroidBridge::Counter() noexcept {
    static std::atomic<int> count{0};
    return count;
}

int AndroidBridge::LiveHandleCount() noexcept { return Counter().load(std::memory_order_acquire); }

// The code follows from what the value holds at run time. An object gives its own class, not the
// parameter type a method declares; an empty value and a null reference both fall back to Object.
std::string AndroidBridge::TypeCode(const AndroidValue& value) {
    struct Visitor {
        std::string operator()(std::monostate) const { return "Ljava/lang/Object;"; }
        std::string operator()(bool) const { return "Z"; }
        std::string operator()(int32_t) const { return "I"; }
        std::string operator()(int64_t) const { return "J"; }
        std::string operator()(float) const { return "F"; }
        std::string operator()(double) const { return "D"; }
        std::string operator()(const std::string&) const { return "Ljava/lang/String;"; }
        std::string operator()(const AndroidRef& r) const {
            return r ? ClassDescriptor(r->ClassName()) : std::string("Ljava/lang/Object;");
        }
    };
    return std::visit(Visitor{}, value);
}

// An int32_t and a string with the return code "V" give "(ILjava/lang/String;)V". The return code
// is appended as it stands.
std::string AndroidBridge::Signature(const AndroidArgs& args, const char* returnCode) {
    std::string s = "(";
    for (const auto& a : args) s += TypeCode(a);
    s += ")";
    s += returnCode;
    return s;
}

// Never returns normally; Invoke relies on that when it dereferences its result afterwards.
void AndroidBridge::ThrowNoSuchMethod(const AndroidRef& target, bool isStatic, const std::string& method,
                                      const AndroidArgs& args, const char* returnCode) {
    throw AndroidJavaException("java.lang.NoSuchMethodError: no " + std::string(isStatic ? "static" : "non-static") +
                               " method with name='" + method + "' signature='" + Signature(args, returnCode) +
                               "' in class " + ClassDescriptor(TargetClassName(target)));
}

void AndroidBridge::ThrowNoSuchField(const AndroidRef& target, const std::string& field, const char* typeCode) {
    throw AndroidJavaException("java.lang.NoSuchFieldError: no \"" + std::string(typeCode) + "\" field \"" + field +
                               "\" in class \"" + ClassDescriptor(TargetClassName(target)) +
                               "\" or its superclasses");
}

// The target looks the method up by name and answers nullopt when it has none, which differs from
// a method that ran and returned an empty value. isStatic and returnCode only shape the error
// text; the result is not checked against them.
AndroidValue AndroidBridge::Invoke(const AndroidRef& target, bool isStatic, const std::string& method,
                                   const AndroidArgs& args, const char* returnCode) {
    // Thrown outside the try block, so a null target surfaces as NullReferenceException and is not
    // turned into a Java exception.
    if (!target) throw NullReferenceException("Object reference not set to an instance of an object.");
    std::optional<AndroidValue> result;
    try {
        result = target->Invoke(method, args);
    } catch (const AndroidJavaException&) {
        // Passes on with its own type and text, without the RuntimeException prefix the next
        // handler adds.
        throw;
    } catch (const std::exception& e) {
        // Whatever the Java code throws surfaces as a Java exception on the caller's side.
        throw AndroidJavaException(std::string("java.lang.RuntimeException: ") + e.what());
    }
    if (!result) ThrowNoSuchMethod(target, isStatic, method, args, returnCode);
    return std::move(*result);
}

// Works as Invoke does: nullopt means the field does not exist, while a field holding an empty
// value is returned normally. typeCode serves only the error text.
AndroidValue AndroidBridge::Read(const AndroidRef& target, bool /*isStatic*/, const std::string& field,
                                 const char* typeCode) {
    if (!target) throw NullReferenceException("Object reference not set to an instance of an object.");
    std::optional<AndroidValue> result;
    try {
        result = target->Read(field);
    } catch (const AndroidJavaException&) {
        throw;
    } catch (const std::exception& e) {
        throw AndroidJavaException(std::string("java.lang.RuntimeException: ") + e.what());
    }
    if (!result) ThrowNoSuchField(target, field, typeCode);
    return std::move(*result);
}

// Tests mRef because ref has already been moved from. Null handles are not counted, matching
// Dispose, which subtracts only for a held reference.
AndroidHandle::AndroidHandle(AndroidRef ref) noexcept : mRef(std::move(ref)) {
    if (mRef) AndroidBridge::Counter().fetch_add(1, std::memory_order_acq_rel);
}

AndroidHandle::~AndroidHandle() { Dispose(); }

// The count travels with the reference. The source must end up null, or its destructor would
// subtract a second time.
AndroidHandle::AndroidHandle(AndroidHandle&& other) noexcept : mRef(std::move(other.mRef)) { other.mRef.reset(); }

AndroidHandle& AndroidHandle::operator=(AndroidHandle&& other) noexcept {
    // Without this test a self-move would dispose the very reference it is meant to keep.
    if (this != &other) {
        Dispose();
        mRef = std::move(other.mRef);
        other.mRef.reset();
    }
    return *this;
}

// Safe to repeat: the first call empties mRef, so a later call or the destructor does nothing. The
// reference goes before the count drops, so a destructor it triggers still sees this handle
// counted.
void AndroidHandle::Dispose() noexcept {
    if (mRef) {
        mRef.reset();
        AndroidBridge::Counter().fetch_sub(1, std::memory_order_acq_rel);
    }
}

std::string AndroidHandle::ClassName() const { return Require()->ClassName(); }

// The result refers to the handle's own member, so it goes null once the handle is disposed or
// moved from.
const AndroidRef& AndroidHandle::Require() const {
    if (!mRef) throw NullReferenceException("Object reference not set to an instance of an object.");
    return mRef;
}

// The base is built from the lookup first. A failed lookup gives a null handle that was never
// counted, so throwing here leaves the live count unchanged.
AndroidClass::AndroidClass(const std::string& className) : AndroidHandle(AndroidBridge::FindClass(className)) {
    if (!*this) throw AndroidJavaException("java.lang.ClassNotFoundException: " + className);
}

}  // namespace engine
