// Text as the deployment-settings file ("deployment.json"), then every use that reads a value
// from it: the static configuration's URLs, the bundle stream's key byte, the AES IV, the RSA
// key blobs and the XML public key. Loading must give the file's text values or a
// FormatException; each use must give its value or one of the engine's errors.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>

#include "Core/Asset/AssetBundleStream.h"
#include "Core/Config/AppConfig.h"
#include "Core/Config/DeploymentSettings.h"
#include "Core/Util/AESUtils.h"
#include "Core/Util/FileRSAUtil.h"
#include "Core/Util/RSAUtils.h"
#include "FuzzScratch.h"
#include "engine/core/Exceptions.h"

namespace {

template <class F>
void Use(F&& use) {
    try {
        use();
    } catch (const engine::Exception&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        DeploymentSettings::LoadFromText(text);
    } catch (const engine::FormatException&) {
        return 0;
    }
    const auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) __builtin_trap();
    for (const auto& [key, value] : doc.items())
        if (!value.is_string() || DeploymentSettings::Get(key) != value.get<std::string>()) __builtin_trap();

    AppConfig::Reset();
    const auto host = DeploymentSettings::Get("dev_server_host");
    if (host && !host->empty() && AppConfig::sServerCenterUrl().value() != "http://" + *host + ":7000/update_info")
        __builtin_trap();
    Use([] { (void)AppConfig::sUserInfoUrl().value(); });
    Use([] { (void)AppConfig::sGameCenterUrl().value(); });
    // The bundle stream scrambles with the key byte: a zero byte written comes out as the key.
    Use([] {
        static const std::string scratch = (fuzzsupport::ScratchFolder("deployment_settings_fuzz") / "stream.ab").string();
        {
            AssetBundleStream stream(scratch, engine::FileMode::Create);
            const uint8_t zero = 0;
            stream.Write(std::span<const uint8_t>(&zero, 1), 0, 1);
        }
        std::ifstream in(scratch, std::ios::binary);
        const int key = in.get();
        if (static_cast<unsigned long>(key) != std::stoul(DeploymentSettings::Require(AssetBundleStream::kKeySetting)))
            __builtin_trap();
    });
    Use([] { (void)Util::AESUtils::AESEncrypt(std::string_view("x"), "AAECAwQFBgcICQoLDA0ODw=="); });
    Use([] { (void)Util::FileRSAUtil::RSAEncrypt("x"); });
    Use([] { (void)Util::FileRSAUtil::RSADecryptToBytes(Util::FileRSAUtil::RSAEncrypt("x")); });
    Use([] { (void)Util::RSAUtils::GetMd5RSAEncrypt(std::string_view("x")); });
    return 0;
}
