// A byte buffer for key material: its bytes are wiped with OPENSSL_cleanse when it goes away,
// so session keys and private key numbers do not linger in freed memory. Used inside the crypto
// helpers only; not thread-safe by itself (each operation owns its buffers).
#pragma once

#include <openssl/crypto.h>

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace Util {

class SecureBytes {
public:
    SecureBytes() = default;
    explicit SecureBytes(std::vector<uint8_t> bytes) : mBytes(std::move(bytes)) {}
    SecureBytes(const SecureBytes&) = delete;
    SecureBytes& operator=(const SecureBytes&) = delete;
    SecureBytes(SecureBytes&& other) noexcept : mBytes(std::move(other.mBytes)) { other.mBytes.clear(); }
    SecureBytes& operator=(SecureBytes&& other) noexcept {
        if (this != &other) {
            Wipe();
            mBytes = std::move(other.mBytes);
            other.mBytes.clear();
        }
        return *this;
    }
    ~SecureBytes() { Wipe(); }

    std::span<const uint8_t> span() const noexcept { return mBytes; }
    const uint8_t* data() const noexcept { return mBytes.data(); }
    uint8_t* data() noexcept { return mBytes.data(); }
    size_t size() const noexcept { return mBytes.size(); }
    bool empty() const noexcept { return mBytes.empty(); }
    std::vector<uint8_t>& bytes() noexcept { return mBytes; }
    const std::vector<uint8_t>& bytes() const noexcept { return mBytes; }

private:
    void Wipe() noexcept {
        if (!mBytes.empty()) OPENSSL_cleanse(mBytes.data(), mBytes.size());
    }
    std::vector<uint8_t> mBytes;
};

}  // namespace Util
