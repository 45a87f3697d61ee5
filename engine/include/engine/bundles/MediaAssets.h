// Media assets that come out of asset bundles: sprites, audio clips and video clips. This
// platform draws and plays nothing, so each keeps its few defining figures and its raw payload
// bytes. They are engine objects: unloading their bundle with unloadAllLoadedObjects destroys
// them, and their handles then test false. Created by the bundle reader on the main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Sprite final : public Object {
public:
    Sprite(std::string name, uint32_t width, uint32_t height, std::vector<uint8_t> pixels)
        : Object(std::move(name)), mWidth(width), mHeight(height), mPixels(std::move(pixels)) {}
    uint32_t width() const noexcept { return mWidth; }
    uint32_t height() const noexcept { return mHeight; }
    const std::vector<uint8_t>& pixels() const noexcept { return mPixels; }

private:
    uint32_t mWidth, mHeight;
    std::vector<uint8_t> mPixels;
};

class AudioClip final : public Object {
public:
    AudioClip(std::string name, uint32_t frequency, uint32_t channels, std::vector<uint8_t> samples)
        : Object(std::move(name)), mFrequency(frequency), mChannels(channels), mSamples(std::move(samples)) {}
    uint32_t frequency() const noexcept { return mFrequency; }
    uint32_t channels() const noexcept { return mChannels; }
    const std::vector<uint8_t>& samples() const noexcept { return mSamples; }

private:
    uint32_t mFrequency, mChannels;
    std::vector<uint8_t> mSamples;
};

class VideoClip final : public Object {
public:
    VideoClip(std::string name, uint32_t width, uint32_t height, std::vector<uint8_t> data)
        : Object(std::move(name)), mWidth(width), mHeight(height), mData(std::move(data)) {}
    uint32_t width() const noexcept { return mWidth; }
    uint32_t height() const noexcept { return mHeight; }
    const std::vector<uint8_t>& data() const noexcept { return mData; }

private:
    uint32_t mWidth, mHeight;
    std::vector<uint8_t> mData;
};

}  // namespace engine
