// The build flavour: the values this build sets over AppConfig's defaults. The start-up
// sequence calls RunConfig once, after it has read the device id and before it starts the SDKs.
// Main thread only.
#pragma once

#include <any>
#include <string>

class DynamicConfig {
public:
    // Game "qorl_morvek", channel "morvek2" and the report service's URL.
    static void RunConfig();
    // No flavour value exists by name: always the empty value (null).
    static std::any GetConfig(const std::string& name);
};
