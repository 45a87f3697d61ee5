// The deployment settings: values that differ per deployment and must never be literals in the
// code (cryptographic keys and IVs, the application id and secret, service hosts, link sites).
// They live in one JSON file, "deployment.json" in the packaged folder, a flat object of text
// values (schema: docs/DEPLOYMENT.md). The file is read once, at first use; any thread may read.
// A value that is asked for with Require while unset is a clear error, never an empty default.
#pragma once

#include <optional>
#include <string>

class DeploymentSettings {
public:
    static constexpr const char* kFileName = "deployment.json";

    // The value, or nothing when the key is absent (or the file is missing).
    static std::optional<std::string> Get(const std::string& key);
    // The value; throws engine::InvalidOperationException naming the key when it is unset or empty.
    static std::string Require(const std::string& key);

    // Replaces what was read with the given JSON object text (tests and tools). Throws
    // engine::FormatException when the text is not an object of text values.
    static void LoadFromText(const std::string& jsonText);
    // Sets or, with nullopt, removes one value in memory.
    static void Set(const std::string& key, const std::optional<std::string>& value);
    // Forgets everything, so that the next use reads the file again.
    static void Reset();
};
