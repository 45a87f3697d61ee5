#include "Core/Config/DeploymentSettings.h"

#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"

namespace {

struct Settings {
    std::mutex mutex;
    bool loaded = false;
    std::map<std::string, std::string> values;
};

Settings& TheSettings() {
    static Settings* s = new Settings();
    return *s;
}

std::map<std::string, std::string> Parse(const std::string& text) {
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) throw engine::FormatException("deployment settings are not a JSON object");
    std::map<std::string, std::string> values;
    for (const auto& [key, value] : doc.items()) {
        if (!value.is_string()) throw engine::FormatException("deployment setting '" + key + "' is not a text value");
        values[key] = value.get<std::string>();
    }
    return values;
}

// Caller holds the mutex.
void EnsureLoaded(Settings& s) {
    if (s.loaded) return;
    // Before the engine runs there is no packaged folder yet: read the file at a later use.
    if (!engine::Engine::IsInitialized()) return;
    s.loaded = true;
    const std::string path = engine::Application::packagedDataPath() + "/" + DeploymentSettings::kFileName;
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        s.values = Parse(ss.str());
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("deployment settings: ") + e.what() + " (" + path + ")");
    }
}

}  // namespace

std::optional<std::string> DeploymentSettings::Get(const std::string& key) {
    Settings& s = TheSettings();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    auto it = s.values.find(key);
    if (it == s.values.end()) return std::nullopt;
    return it->second;
}

std::string DeploymentSettings::Require(const std::string& key) {
    auto value = Get(key);
    if (!value || value->empty())
        throw engine::InvalidOperationException("deployment setting '" + key + "' is not set (see " + kFileName +
                                                " in the packaged folder)");
    return *value;
}

void DeploymentSettings::LoadFromText(const std::string& jsonText) {
    auto values = Parse(jsonText);
    Settings& s = TheSettings();
    std::lock_guard lock(s.mutex);
    s.values = std::move(values);
    s.loaded = true;
}

void DeploymentSettings::Set(const std::string& key, const std::optional<std::string>& value) {
    Settings& s = TheSettings();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    if (value)
        s.values[key] = *value;
    else
        s.values.erase(key);
}

void DeploymentSettings::Reset() {
    Settings& s = TheSettings();
    std::lock_guard lock(s.mutex);
    s.values.clear();
    s.loaded = false;
}
