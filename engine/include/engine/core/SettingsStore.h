// The engine's key-value settings store. Values persist in "prefs.json" under the writable
// folder; Save (and shutdown) replaces that file atomically (temporary file, flush, rename).
// A missing file starts empty; a corrupt one starts empty with one warning line. Any float
// value survives a save, NaN and the infinities included. Main thread.
#pragma once

#include <string>

namespace engine {

class SettingsStore {
public:
    static bool HasKey(const std::string& key);
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes the store to disk; false (with an error line) when the file cannot be written.
    static bool Save();

    // The file the store lives in (writable folder + "/prefs.json").
    static std::string FilePath();
    // Drops the in-memory store so that the next access reads the file again (used at start-up
    // and by tests that simulate a restart).
    static void Reload();
};

}  // namespace engine
