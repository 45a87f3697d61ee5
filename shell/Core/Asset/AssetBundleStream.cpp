#include "Core/Asset/AssetBundleStream.h"

#include <vector>

#include "Core/Config/DeploymentSettings.h"
#include "engine/core/Exceptions.h"

uint8_t AssetBundleStream::KEY() {
    const std::string text = DeploymentSettings::Require(kKeySetting);
    unsigned value = 0;
    bool ok = !text.empty() && text.size() <= 3;
    for (char c : text) {
        if (c < '0' || c > '9') {
            ok = false;
            break;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (!ok || value > 255)
        throw engine::FormatException(std::string("The setting \"") + kKeySetting +
                                      "\" must be one byte as decimal text (0 to 255).");
    return static_cast<uint8_t>(value);
}

// The public forms read the key first, so that a bad setting opens (or creates) no file.
AssetBundleStream::AssetBundleStream(const std::string& path, engine::FileMode mode)
    : AssetBundleStream(WithKey{KEY()}, path, mode) {}

AssetBundleStream::AssetBundleStream(const std::string& path, engine::FileMode mode, engine::FileAccess access,
                                     engine::FileShare share)
    : AssetBundleStream(WithKey{KEY()}, path, mode, access, share, 4096, false) {}

AssetBundleStream::AssetBundleStream(const std::string& path, engine::FileMode mode, engine::FileAccess access,
                                     engine::FileShare share, int bufferSize, bool useAsync)
    : AssetBundleStream(WithKey{KEY()}, path, mode, access, share, bufferSize, useAsync) {}

AssetBundleStream::AssetBundleStream(WithKey key, const std::string& path, engine::FileMode mode)
    : engine::FileStream(path, mode), mKey(key.key) {}

AssetBundleStream::AssetBundleStream(WithKey key, const std::string& path, engine::FileMode mode,
                                     engine::FileAccess access, engine::FileShare share, int bufferSize, bool useAsync)
    : engine::FileStream(path, mode, access, share, bufferSize, useAsync), mKey(key.key) {}

int AssetBundleStream::Read(std::span<uint8_t> buffer, int offset, int count) {
    const int n = engine::FileStream::Read(buffer, offset, count);
    for (int i = 0; i < n; ++i) buffer[static_cast<size_t>(offset + i)] ^= mKey;
    return n;
}

void AssetBundleStream::Write(std::span<const uint8_t> buffer, int offset, int count) {
    CheckRange(buffer.size(), offset, count);
    std::vector<uint8_t> scrambled(buffer.begin() + offset, buffer.begin() + offset + count);
    for (uint8_t& b : scrambled) b ^= mKey;
    engine::FileStream::Write(scrambled, 0, count);
}
