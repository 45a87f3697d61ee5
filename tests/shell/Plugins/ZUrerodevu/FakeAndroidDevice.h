// A scripted Android side for the platform-utility tests: the game activity with its resources,
// package manager and own methods, android.os.Process, the advertising-id client and the maker's
// device-id class, all answering from the public fields below at call time. Every call is
// recorded in `calls` ("name(args)"). Removing a class (or leaving a method out) makes the
// bridge fail the way a device does.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/android/AndroidBridge.h"
#include "engine/android/AndroidDesktop.h"

namespace testsupport {

// Works through the process-wide AndroidDesktop registry, which the constructor and the destructor
// both reset, so one instance can be in use at a time. The registered callbacks hold a pointer to
// this object, which is why it cannot be copied.
class FakeAndroidDevice {
public:
    static constexpr const char* kAdClient = "com.google.android.gms.ads.identifier.AdvertisingIdClient";
    static constexpr const char* kMaker = "com.tarvex.DeviceUtility";
    static constexpr const char* kProcess = "android.os.Process";

    // Answers; change them at any time.
    std::optional<std::string> advertisingId = std::string("ad-0001");  // nullopt: getId returns null
    bool advertisingInfoNull = false;                                   // getAdvertisingIdInfo returns null
    std::optional<std::string> advertisingError;                       // getAdvertisingIdInfo throws this
    // With nullopt, GetDeviceId returns null.
    std::optional<std::string> makerId = std::string("maker-0001");
    std::string country = "VN";
    // When set, getLaunchIntentForPackage returns null; the call is still recorded.
    bool launchIntentNull = false;
    int32_t pid = 4711;

    // In the order the calls came. getResources, getConfiguration and getPackageManager only hand
    // out objects and leave no entry.
    std::vector<std::string> calls;

    FakeAndroidDevice() {
        using engine::AndroidArgs;
        using engine::AndroidRef;
        using engine::AndroidValue;
        // Drops what an earlier test registered before this device's classes and activity go in.
        engine::AndroidDesktop::Reset();
        activity = engine::AndroidDesktop::NewObject("com.example.game.GameActivity");
        engine::AndroidDesktop::SetCurrentActivity(activity);

        auto locale = engine::AndroidDesktop::NewObject("java.util.Locale");
        // The comma operator records the call first and then yields the value. The country is read
        // through this, so a later change of the field takes effect.
        locale->Method("getCountry", [this](const AndroidArgs&) { return Record("getCountry"), AndroidValue(country); });
        auto configuration = engine::AndroidDesktop::NewObject("android.content.res.Configuration");
        configuration->Field("locale", AndroidRef(locale));
        auto resources = engine::AndroidDesktop::NewObject("android.content.res.Resources");
        resources->Method("getConfiguration", [configuration](const AndroidArgs&) { return AndroidValue(AndroidRef(configuration)); });

        auto intent = engine::AndroidDesktop::NewObject("android.content.Intent");
        // The callback is stored in the intent itself; a shared_ptr captured there would make the
        // intent own itself and never be freed. The package manager's callback below keeps it
        // alive, so lock() finds it.
        std::weak_ptr<engine::AndroidDesktopObject> weakIntent = intent;
        intent->Method("setFlags", [this, weakIntent](const AndroidArgs& a) {
            Record("setFlags(" + Text(a) + ")");
            return AndroidValue(AndroidRef(weakIntent.lock()));
        });
        auto packageManager = engine::AndroidDesktop::NewObject("android.content.pm.PackageManager");
        packageManager->Method("getLaunchIntentForPackage", [this, intent](const AndroidArgs& a) {
            Record("getLaunchIntentForPackage(" + Text(a) + ")");
            return launchIntentNull ? AndroidValue() : AndroidValue(AndroidRef(intent));
        });

        activity->Method("getResources", [resources](const AndroidArgs&) { return AndroidValue(AndroidRef(resources)); })
            .Method("getPackageManager", [packageManager](const AndroidArgs&) { return AndroidValue(AndroidRef(packageManager)); })
            .Method("startActivity", [this, intent](const AndroidArgs& a) {
                // True only for a single argument that is the very intent handed out above,
                // compared by identity. The get_if test comes first because std::get throws on
                // another type. Anything else is recorded as "startActivity(?)".
                const bool same = a.size() == 1 && std::get_if<AndroidRef>(&a[0]) && std::get<AndroidRef>(a[0]) == intent;
                return Record(same ? "startActivity(intent)" : "startActivity(?)"), AndroidValue();
            })
            .Method("finish", [this](const AndroidArgs&) { return Record("finish"), AndroidValue(); })
            .Method("restartApp", [this](const AndroidArgs&) { return Record("restartApp"), AndroidValue(); })
            .Method("restartApp2", [this](const AndroidArgs&) { return Record("restartApp2"), AndroidValue(); })
            .Method("IgnoreBatteryOptimization",
                    [this](const AndroidArgs&) { return Record("IgnoreBatteryOptimization"), AndroidValue(); });

        // killProcess just records its argument, so the test process lives on and code after the
        // call still runs. With the default pid the entry reads "killProcess(4711)".
        engine::AndroidDesktop::DefineClass(kProcess)
            ->Method("myPid", [this](const AndroidArgs&) { return Record("myPid"), AndroidValue(pid); })
            .Method("killProcess", [this](const AndroidArgs& a) { return Record("killProcess(" + Text(a) + ")"), AndroidValue(); });

        // Java names a nested class with a dollar sign between outer and inner name.
        auto info = engine::AndroidDesktop::NewObject(std::string(kAdClient) + "$Info");
        info->Method("getId", [this](const AndroidArgs&) {
            Record("getId");
            return advertisingId ? AndroidValue(*advertisingId) : AndroidValue();
        });
        engine::AndroidDesktop::DefineClass(kAdClient)->Method("getAdvertisingIdInfo", [this, info](const AndroidArgs& a) {
            Record("getAdvertisingIdInfo(" + Text(a) + ")");
            // The call is recorded before the throw, so a test can see the attempt. An error wins
            // over advertisingInfoNull when both are set.
            if (advertisingError) throw engine::AndroidJavaException(*advertisingError);
            return advertisingInfoNull ? AndroidValue() : AndroidValue(AndroidRef(info));
        });
        engine::AndroidDesktop::DefineClass(kMaker)->Method("GetDeviceId", [this](const AndroidArgs& a) {
            Record("GetDeviceId(" + Text(a) + ")");
            return makerId ? AndroidValue(*makerId) : AndroidValue();
        });
    }
    // Runs before the fields are destroyed, so no registered callback is left pointing at a dead
    // object.
    ~FakeAndroidDevice() { engine::AndroidDesktop::Reset(); }
    FakeAndroidDevice(const FakeAndroidDevice&) = delete;
    FakeAndroidDevice& operator=(const FakeAndroidDevice&) = delete;

    // Takes one of the class name constants above; later lookups of that class then fail as on a
    // device that lacks it.
    void RemoveClass(const char* name) { engine::AndroidDesktop::RemoveClass(name); }

    std::shared_ptr<engine::AndroidDesktopObject> activity;

private:
    void Record(std::string call) { calls.push_back(std::move(call)); }

    // The arguments as text; the activity is written "activity".
    std::string Text(const engine::AndroidArgs& args) const {
        std::string out;
        // Strings are copied as they are, int32 values written in decimal, and other object
        // references given by class name, or "null" when empty. Types not handled here become "?".
        // An activity followed by the number 7 gives "activity,7".
        for (const auto& a : args) {
            if (!out.empty()) out += ",";
            if (auto* s = std::get_if<std::string>(&a))
                out += *s;
            else if (auto* i = std::get_if<int32_t>(&a))
                out += std::to_string(*i);
            else if (auto* r = std::get_if<engine::AndroidRef>(&a))
                out += (*r == activity) ? "activity" : (*r ? (*r)->ClassName() : "null");
            else
                out += "?";
        }
        return out;
    }
};

}  // namespace testsupport
