#include "engine/core/SettingsStore.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <variant>

#include "core/EngineState.h"
#include "engine/core/Console.h"
#include "engine/core/Exceptions.h"
#include "engine/io/AtomicFile.h"

namespace engine {
namespace {

using Value = std::variant<int, float, std::string>;

struct Store {
    bool loaded = false;
    std::map<std::string, Value> values;
};

Store& TheStore() {
    static Store store;
    return store;
}

// JSON numbers cannot hold NaN and the infinities (a writer puts null there), so such a float
// is stored as one of these texts.
constexpr const char* kNaN = "NaN";
constexpr const char* kInfinity = "Infinity";
constexpr const char* kMinusInfinity = "-Infinity";

nlohmann::json FloatValue(float f) {
    if (std::isnan(f)) return kNaN;
    if (std::isinf(f)) return f > 0 ? kInfinity : kMinusInfinity;
    return f;
}

// Throws for a value that is no float; a number beyond float's range reads as an infinity, and
// null (what saves wrote for NaN and the infinities before the texts) as NaN.
float ReadFloat(const nlohmann::json& v) {
    if (v.is_null()) return std::numeric_limits<float>::quiet_NaN();
    if (v.is_string()) {
        const auto& text = v.get_ref<const std::string&>();
        if (text == kNaN) return std::numeric_limits<float>::quiet_NaN();
        if (text == kInfinity) return std::numeric_limits<float>::infinity();
        if (text == kMinusInfinity) return -std::numeric_limits<float>::infinity();
        throw std::runtime_error("bad float");
    }
    if (!v.is_number()) throw std::runtime_error("bad float");
    const double d = v.get<double>();
    if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
        return d > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

// Throws for a value that is not an integer within int's range.
int ReadInt(const nlohmann::json& v) {
    if (v.is_number_unsigned() && v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max()))
        return static_cast<int>(v.get<uint64_t>());
    if (v.is_number_integer() && !v.is_number_unsigned() && v.get<int64_t>() >= std::numeric_limits<int>::min() &&
        v.get<int64_t>() <= std::numeric_limits<int>::max())
        return static_cast<int>(v.get<int64_t>());
    throw std::runtime_error("bad int");
}

// File layout: {"version":1,"entries":{"<key>":{"type":"int"|"float"|"string","value":...}}}
void LoadFromDisk(Store& store) {
    store.values.clear();
    store.loaded = true;
    const std::string path = SettingsStore::FilePath();
    std::ifstream in(path, std::ios::binary);
    if (!in) return;  // a first run starts empty
    std::stringstream buffer;
    buffer << in.rdbuf();
    try {
        auto doc = nlohmann::json::parse(buffer.str(), nullptr, true);
        std::map<std::string, Value> values;
        for (const auto& [key, entry] : doc.at("entries").items()) {
            const std::string type = entry.at("type").get<std::string>();
            const auto& v = entry.at("value");
            if (type == "int")
                values[key] = ReadInt(v);
            else if (type == "float")
                values[key] = ReadFloat(v);
            else if (type == "string")
                values[key] = v.get<std::string>();
            else
                throw std::runtime_error("unknown type");
        }
        store.values = std::move(values);
    } catch (const std::exception&) {
        Debug::LogWarning("SettingsStore: the settings file '" + path + "' is unreadable; starting with empty settings.");
    }
}

Store& Loaded() {
    Store& store = TheStore();
    if (!store.loaded) LoadFromDisk(store);
    return store;
}

}  // namespace

std::string SettingsStore::FilePath() { return internal::RequireState().options.writablePath + "/prefs.json"; }

void SettingsStore::Reload() {
    TheStore().loaded = false;
    TheStore().values.clear();
}

bool SettingsStore::HasKey(const std::string& key) { return Loaded().values.count(key) != 0; }

int SettingsStore::GetInt(const std::string& key, int defaultValue) {
    auto& v = Loaded().values;
    auto it = v.find(key);
    if (it == v.end()) return defaultValue;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    return defaultValue;
}

float SettingsStore::GetFloat(const std::string& key, float defaultValue) {
    auto& v = Loaded().values;
    auto it = v.find(key);
    if (it == v.end()) return defaultValue;
    if (auto* f = std::get_if<float>(&it->second)) return *f;
    return defaultValue;
}

std::string SettingsStore::GetString(const std::string& key, const std::string& defaultValue) {
    auto& v = Loaded().values;
    auto it = v.find(key);
    if (it == v.end()) return defaultValue;
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return defaultValue;
}

void SettingsStore::SetInt(const std::string& key, int value) { Loaded().values[key] = value; }
void SettingsStore::SetFloat(const std::string& key, float value) { Loaded().values[key] = value; }
void SettingsStore::SetString(const std::string& key, const std::string& value) { Loaded().values[key] = value; }
void SettingsStore::DeleteKey(const std::string& key) { Loaded().values.erase(key); }
void SettingsStore::DeleteAll() { Loaded().values.clear(); }

bool SettingsStore::Save() {
    Store& store = Loaded();
    nlohmann::json entries = nlohmann::json::object();
    for (const auto& [key, value] : store.values) {
        nlohmann::json e;
        if (auto* i = std::get_if<int>(&value)) {
            e["type"] = "int";
            e["value"] = *i;
        } else if (auto* f = std::get_if<float>(&value)) {
            e["type"] = "float";
            e["value"] = FloatValue(*f);
        } else {
            e["type"] = "string";
            e["value"] = std::get<std::string>(value);
        }
        entries[key] = std::move(e);
    }
    nlohmann::json doc = {{"version", 1}, {"entries", std::move(entries)}};
    const std::string text = doc.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);

    const std::string path = FilePath();
    try {
        WriteFileAtomically(path, text);
    } catch (const Exception&) {
        Debug::LogError("SettingsStore: could not save the settings to '" + path + "'.");
        return false;
    }
    return true;
}

namespace internal {
void ResetPrefs() { SettingsStore::Reload(); }
void SavePrefsIfLoaded() {
    if (TheStore().loaded) SettingsStore::Save();
}
}  // namespace internal

}  // namespace engine
