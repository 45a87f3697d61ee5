// A file stream for bundle files stored scrambled: every byte that passes through the range read
// is unscrambled and every byte that passes through the range write is scrambled, both by an
// exclusive-or with one key byte, whatever the byte's position. A scrambled file is as long as
// the plain one and any part of it can be unscrambled alone. Single-byte reads and writes go
// through the range operations, so they scramble too; everything else is the file stream's own.
//
// The key is the deployment setting "bundle_stream_key" (one byte as decimal text, "0" to "255"),
// read when the stream is made, before the file is opened: an unset or malformed setting is an
// error and no file is touched. Used by the game logic; one thread at a time, like any stream.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/io/FileStream.h"

class AssetBundleStream : public engine::FileStream {
public:
    static constexpr const char* kKeySetting = "bundle_stream_key";

    AssetBundleStream(const std::string& path, engine::FileMode mode);
    AssetBundleStream(const std::string& path, engine::FileMode mode, engine::FileAccess access,
                      engine::FileShare share);
    AssetBundleStream(const std::string& path, engine::FileMode mode, engine::FileAccess access,
                      engine::FileShare share, int bufferSize, bool useAsync);

    // The file stream's read, then each delivered byte buffer[offset .. offset + n - 1] is
    // unscrambled; returns n.
    int Read(std::span<uint8_t> buffer, int offset, int count) override;
    // Writes the scrambled form of buffer[offset .. offset + count - 1]; the caller's bytes are
    // left as they are.
    void Write(std::span<const uint8_t> buffer, int offset, int count) override;

private:
    // The key byte of the setting (FormatException when it is not "0" to "255",
    // InvalidOperationException when unset).
    static uint8_t KEY();

    struct WithKey {
        uint8_t key;
    };
    AssetBundleStream(WithKey key, const std::string& path, engine::FileMode mode);
    AssetBundleStream(WithKey key, const std::string& path, engine::FileMode mode, engine::FileAccess access,
                      engine::FileShare share, int bufferSize, bool useAsync);

    const uint8_t mKey;
};
