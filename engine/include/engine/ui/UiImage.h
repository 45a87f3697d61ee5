// A picture in memory: 32-bit pixels (premultiplied alpha, 0xAARRGGBB in native order, the
// layout cairo draws into), row after row from the top. Frames of the renderer and the pixels
// of sprites are UiImages; PNG files are read and written through cairo. Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/Geometry.h"

namespace engine::ui {

class UiImage {
public:
    UiImage() = default;
    UiImage(int width, int height, uint32_t fill = 0);

    int width() const noexcept { return mWidth; }
    int height() const noexcept { return mHeight; }
    // Bytes per row (a multiple of 4 that cairo accepts for this width).
    int stride() const noexcept { return mStride; }
    uint32_t* data() noexcept { return mPixels.data(); }
    const uint32_t* data() const noexcept { return mPixels.data(); }

    // The pixel at column x, row y (row 0 at the top), unpremultiplied.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color c);

    // Empty when the file is missing or not a PNG (no console line: callers report).
    static std::optional<UiImage> LoadPng(const std::string& path);
    static std::optional<UiImage> DecodePng(const std::vector<uint8_t>& bytes);
    bool SavePng(const std::string& path) const;

private:
    int mWidth = 0, mHeight = 0, mStride = 0;
    std::vector<uint32_t> mPixels;
};

// How far two pictures differ: pixels whose largest channel difference (0..255, alpha and the
// colour as seen over black) exceeds the tolerance. Pictures of different sizes differ everywhere.
struct ImageDifference {
    int64_t differingPixels = 0;
    int64_t totalPixels = 0;
    int maxChannelDelta = 0;
    double fraction() const { return totalPixels ? static_cast<double>(differingPixels) / totalPixels : 1.0; }
};
ImageDifference CompareImages(const UiImage& a, const UiImage& b, int channelTolerance);

}  // namespace engine::ui
