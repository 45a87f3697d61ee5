// Loads arbitrary text as a version header, both as the file's Base64 text and, sealed with
// the test key, as a decrypted header text, so that the line parser sees the input too. It
// must give true or false, never raise or crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Core/Config/DeploymentSettings.h"
#include "Core/HotUpdate/AppHeader.h"
#include "Core/Util/AESUtils.h"
#include "engine/core/Console.h"

namespace {

// Made-up settings, the same as the seeds in corpus/app_header were sealed with.
constexpr const char* kIv = "AAECAwQFBgcICQoLDA0ODw==";
constexpr const char* kHeaderKey = "ZmFrZS1oZWFkZXIta2V5IQ==";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        DeploymentSettings::Set("aes_iv", kIv);
        DeploymentSettings::Set("header_key", kHeaderKey);
        return true;
    }();
    (void)ready;
    engine::ScopedConsoleCapture quiet;
    std::string text(reinterpret_cast<const char*>(data), size);
    AppHeader header;
    header.LoadFromString(text, "\t\t");
    header.LoadFromString(Util::AESUtils::AESEncrypt(text, kHeaderKey), "\t\t");
    return 0;
}
