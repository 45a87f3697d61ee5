// The desktop variant of the Android bridge's Java side: classes come from the registry that
// tests and the launcher fill (engine/android/AndroidDesktop.h).
#include "engine/android/AndroidDesktop.h"

namespace engine {

namespace {

// The mutex guards the map alone; each class object protects its own methods and fields with a
// separate lock.
struct Registry {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<AndroidDesktopObject>> classes;
};

// The player class starts with a current activity already set, so code that reads that field works
// with no setup.
std::shared_ptr<AndroidDesktopObject> MakePlayerClass() {
    auto player = std::make_shared<AndroidDesktopObject>(AndroidBridge::kPlayerClass);
    player->Field(AndroidBridge::kCurrentActivityField,
                  AndroidRef(std::make_shared<AndroidDesktopObject>(AndroidDesktop::kDefaultActivityClass)));
    return player;
}

// Takes no lock itself: TheRegistry calls it before anyone else can reach the registry, and Reset
// calls it with the mutex held.
void FillDefaults(Registry& r) { r.classes[AndroidBridge::kPlayerClass] = MakePlayerClass(); }

// Built on first use, exactly once even when threads race for it. It is never deleted, so code
// running during static destruction at exit can still use it.
Registry& TheRegistry() {
    static Registry* registry = [] {
        auto* r = new Registry();
        FillDefaults(*r);
        return r;
    }();
    return *registry;
}

}  // namespace

AndroidDesktopObject::AndroidDesktopObject(std::string className) : mClassName(std::move(className)) {}

// An empty function removes the method, after which Invoke answers nullopt for that name.
// Returning the object lets definitions be chained.
AndroidDesktopObject& AndroidDesktopObject::Method(const std::string& name, MethodFn fn) {
    std::lock_guard lock(mMutex);
    if (fn)
        mMethods[name] = std::move(fn);
    else
        mMethods.erase(name);
    return *this;
}

AndroidDesktopObject& AndroidDesktopObject::Field(const std::string& name, AndroidValue value) {
    std::lock_guard lock(mMutex);
    mFields[name] = std::move(value);
    return *this;
}

AndroidDesktopObject& AndroidDesktopObject::RemoveField(const std::string& name) {
    std::lock_guard lock(mMutex);
    mFields.erase(name);
    return *this;
}

// The lock covers only the lookup. While fn runs it is free, so a method can read or set fields of
// its own object without blocking on itself.
std::optional<AndroidValue> AndroidDesktopObject::Invoke(const std::string& method, const AndroidArgs& args) {
    MethodFn fn;
    {
        std::lock_guard lock(mMutex);
        auto it = mMethods.find(method);
        // AndroidBridge::Invoke turns this into a NoSuchMethodError.
        if (it == mMethods.end()) return std::nullopt;
        fn = it->second;  // copied so that the method may redefine itself while it runs
    }
    return fn(args);
}

// Returns a copy made under the lock, so a later Field call does not change a value already read.
std::optional<AndroidValue> AndroidDesktopObject::Read(const std::string& field) {
    std::lock_guard lock(mMutex);
    auto it = mFields.find(field);
    if (it == mFields.end()) return std::nullopt;
    return it->second;
}

// A class is itself an AndroidDesktopObject, so static calls and reads go straight to the
// registered object. For an unknown name the null result makes the AndroidClass constructor throw.
AndroidRef AndroidBridge::FindClass(const std::string& name) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.classes.find(name);
    return it == r.classes.end() ? nullptr : it->second;
}

// Defining a name again replaces the entry with an empty class; whoever holds the earlier object
// keeps using that one.
std::shared_ptr<AndroidDesktopObject> AndroidDesktop::DefineClass(const std::string& className) {
    auto cls = std::make_shared<AndroidDesktopObject>(className);
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.classes[className] = cls;
    return cls;
}

void AndroidDesktop::RemoveClass(const std::string& className) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.classes.erase(className);
}

std::shared_ptr<AndroidDesktopObject> AndroidDesktop::GetClass(const std::string& className) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.classes.find(className);
    return it == r.classes.end() ? nullptr : it->second;
}

// The object is not registered, so FindClass does not find it; it lives as long as someone holds
// it.
std::shared_ptr<AndroidDesktopObject> AndroidDesktop::NewObject(const std::string& className) {
    return std::make_shared<AndroidDesktopObject>(className);
}

// Recreates the player class if it was removed. A null activity is stored as an empty value: the
// field still exists and reads as empty, rather than raising a NoSuchFieldError.
void AndroidDesktop::SetCurrentActivity(const std::shared_ptr<AndroidDesktopObject>& activity) {
    auto player = GetClass(AndroidBridge::kPlayerClass);
    if (!player) {
        player = std::make_shared<AndroidDesktopObject>(AndroidBridge::kPlayerClass);
        Registry& r = TheRegistry();
        std::lock_guard lock(r.mutex);
        r.classes[AndroidBridge::kPlayerClass] = player;
    }
    player->Field(AndroidBridge::kCurrentActivityField, activity ? AndroidValue(AndroidRef(activity)) : AndroidValue());
}

// Null covers several cases: no player class, no field, a field holding something other than a
// reference, and a reference that is null or not an AndroidDesktopObject.
std::shared_ptr<AndroidDesktopObject> AndroidDesktop::CurrentActivity() {
    auto player = GetClass(AndroidBridge::kPlayerClass);
    if (!player) return nullptr;
    auto value = player->Read(AndroidBridge::kCurrentActivityField);
    if (!value) return nullptr;
    if (auto* ref = std::get_if<AndroidRef>(&*value)) return std::dynamic_pointer_cast<AndroidDesktopObject>(*ref);
    return nullptr;
}

// Objects that callers still hold survive the reset; only the registry's references to them go.
void AndroidDesktop::Reset() {
    Registry& r = TheRegistry();
    // Drop the old classes outside the lock: their destruction may run arbitrary captured state.
    std::map<std::string, std::shared_ptr<AndroidDesktopObject>> old;
    {
        std::lock_guard lock(r.mutex);
        old.swap(r.classes);
        // Refilled under the same lock as the swap, so no lookup can find the registry without its
        // player class in between.
        FillDefaults(r);
    }
}

}  // namespace engine
