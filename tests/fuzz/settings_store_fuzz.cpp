// Bytes as the settings store's file ("prefs.json" in the writable folder). Loading must never
// raise or crash, and what it loads must survive a save and a reload unchanged.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "FuzzScratch.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/SettingsStore.h"

using engine::SettingsStore;

namespace {

struct Value {
    bool present;
    int i;
    uint32_t floatBits;
    std::string s;
    bool operator==(const Value& o) const {
        return present == o.present && i == o.i && floatBits == o.floatBits && s == o.s;
    }
};

Value Read(const std::string& key) {
    const float f = SettingsStore::GetFloat(key, -7.5f);
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    if (std::isnan(f)) bits = 0x7FC00000u;  // any NaN is the same value
    return {SettingsStore::HasKey(key), SettingsStore::GetInt(key, -7), bits, SettingsStore::GetString(key, "none")};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string file = [] {
        engine::LaunchOptions options;
        options.dataPath = options.writablePath = fuzzsupport::ScratchFolder("settings_store_fuzz").string();
        engine::Engine::Initialize(options);
        return SettingsStore::FilePath();
    }();
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    engine::ScopedConsoleCapture quiet;
    SettingsStore::Reload();

    // The keys the file names, found by a plain parse.
    std::vector<std::string> keys{"PhoneQuality"};
    const auto doc = nlohmann::json::parse(data, data + size, nullptr, false);
    if (!doc.is_discarded() && doc.is_object() && doc.contains("entries") && doc["entries"].is_object())
        for (const auto& [key, entry] : doc["entries"].items()) keys.push_back(key);

    std::vector<Value> loaded;
    for (const auto& key : keys) loaded.push_back(Read(key));
    if (!SettingsStore::Save()) __builtin_trap();
    SettingsStore::Reload();
    for (size_t k = 0; k < keys.size(); ++k)
        if (!(Read(keys[k]) == loaded[k])) __builtin_trap();
    return 0;
}
