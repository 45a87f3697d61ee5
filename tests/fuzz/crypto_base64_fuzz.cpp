// Base64 texts as the crypto helpers get them: the decoder is compared with a plain reference
// decoder, re-encoding must give the canonical text back, and the text is tried as AES ciphertext
// and as an AES key. Expected failures are the engine's exception kinds.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Config/DeploymentSettings.h"
#include "Core/Util/AESUtils.h"
#include "Core/Util/Base64.h"
#include "engine/core/Exceptions.h"

namespace {

// Bit by bit, after dropping white space: whole groups, '=' only as the last one or two.
std::optional<std::vector<uint8_t>> Reference(std::string_view text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string s;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') s += c;
    if (s.size() % 4 != 0) return std::nullopt;
    size_t pad = 0;
    while (pad < s.size() && s[s.size() - 1 - pad] == '=') ++pad;
    if (pad > 2) return std::nullopt;
    std::vector<int> bits;
    for (size_t i = 0; i < s.size() - pad; ++i) {
        size_t v = alphabet.find(s[i]);
        if (v == std::string::npos) return std::nullopt;
        for (int b = 5; b >= 0; --b) bits.push_back(static_cast<int>((v >> b) & 1));
    }
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 8 <= bits.size(); i += 8) {
        int byte = 0;
        for (size_t b = 0; b < 8; ++b) byte = (byte << 1) | bits[i + b];
        out.push_back(static_cast<uint8_t>(byte));
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool settings = [] {
        DeploymentSettings::LoadFromText(R"({"aes_iv":"AAECAwQFBgcICQoLDA0ODw=="})");
        return true;
    }();
    (void)settings;
    std::string_view text(reinterpret_cast<const char*>(data), size);

    std::optional<std::vector<uint8_t>> decoded;
    try {
        decoded = Util::Base64::Decode(text);
    } catch (const engine::FormatException&) {
    }
    if (decoded != Reference(text)) __builtin_trap();
    if (decoded && Util::Base64::Decode(Util::Base64::Encode(*decoded)) != *decoded) __builtin_trap();

    try {
        (void)Util::AESUtils::AESDecrypt(text, "K34VFiiu0qar9xWICc9PPA==");
    } catch (const engine::Exception&) {
    }
    try {
        (void)Util::AESUtils::AESEncrypt(std::string_view("x"), text);
    } catch (const engine::Exception&) {
    }
    return 0;
}
