#include "Logic/DynamicConfig.h"

#include "Core/Config/AppConfig.h"

void DynamicConfig::RunConfig() {
    AppConfig::sGame() = "qorl_morvek";
    AppConfig::Channel() = "morvek2";
    AppConfig::sGameCenterUrl() = AppConfig::ReportServiceUrl();
}

std::any DynamicConfig::GetConfig(const std::string& /*name*/) { return {}; }
