// The Java side of the Android bridge on this desktop platform: a registry of desktop
// implementations of Android classes and objects, filled by tests and by the launcher. A class
// that is not registered, or a method or field that an object does not define, fails through
// the bridge exactly as on a device (ClassNotFoundException, NoSuchMethodError,
// NoSuchFieldError), so every failure road of the callers can run here.
//
// An object (or a class, for its statics) is an AndroidDesktopObject: a Java class name plus
// methods (functions of the argument list) and fields. A method may throw AndroidJavaException
// to raise a Java exception; anything else it throws arrives wrapped as one.
//
// Out of the box (and after Reset) the registry holds only the engine's player class, whose
// "currentActivity" is a bare activity of class kDefaultActivityClass with no methods.
//
// Any thread may define and call; a method runs outside the registry's locks, so it may use the
// bridge itself. Beware of cycles: a method that captures its own object strongly keeps it alive
// for ever; capture a std::weak_ptr instead.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/android/AndroidBridge.h"

namespace engine {

class AndroidDesktopObject : public AndroidPeer {
public:
    using MethodFn = std::function<AndroidValue(const AndroidArgs& args)>;

    explicit AndroidDesktopObject(std::string className);

    // Defines (or replaces) a method; an empty function removes it.
    AndroidDesktopObject& Method(const std::string& name, MethodFn fn);
    // Defines (or replaces) a field's value.
    AndroidDesktopObject& Field(const std::string& name, AndroidValue value);
    AndroidDesktopObject& RemoveField(const std::string& name);

    std::string ClassName() const override { return mClassName; }
    std::optional<AndroidValue> Invoke(const std::string& method, const AndroidArgs& args) override;
    std::optional<AndroidValue> Read(const std::string& field) override;

private:
    const std::string mClassName;
    mutable std::mutex mMutex;
    std::map<std::string, MethodFn> mMethods;
    std::map<std::string, AndroidValue> mFields;
};

class AndroidDesktop {
public:
    static constexpr const char* kDefaultActivityClass = "org.launchshell.engine.PlayerActivity";

    // Registers a new, empty class of that name (replacing an earlier one) and returns it, so
    // that its static methods and fields can be defined.
    static std::shared_ptr<AndroidDesktopObject> DefineClass(const std::string& className);
    static void RemoveClass(const std::string& className);
    // The registered class, or null.
    static std::shared_ptr<AndroidDesktopObject> GetClass(const std::string& className);

    // A new object of the given class (not registered anywhere; hand it out from a method or a
    // field to make it reachable).
    static std::shared_ptr<AndroidDesktopObject> NewObject(const std::string& className);

    // Sets the player class's current activity (null makes the field a Java null).
    static void SetCurrentActivity(const std::shared_ptr<AndroidDesktopObject>& activity);
    static std::shared_ptr<AndroidDesktopObject> CurrentActivity();

    // Back to the out-of-the-box registry.
    static void Reset();
};

}  // namespace engine
