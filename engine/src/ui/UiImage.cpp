/*
 * Stores an image in cairo's ARGB32 layout, one 32-bit word per pixel with alpha in the top byte
 * and colours premultiplied by alpha. GetPixel and SetPixel convert between that and plain
 * colours. Both PNG readers end in FromSurface, which paints the decoded picture into a new image,
 * while saving lends the pixels to cairo without copying them. CompareImages goes back to
 * premultiplied values to count differences.
 */
#include "engine/ui/UiImage.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine::ui {

// Negative sizes become 0. The stride is in bytes, so a row takes mStride / 4 words, which may
// exceed the width. The pixel buffer's size reads mStride and mHeight, so those members must be
// declared before it. The fill is a raw premultiplied word.
UiImage::UiImage(int width, int height, uint32_t fill)
    : mWidth(std::max(0, width)), mHeight(std::max(0, height)),
      mStride(cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, std::max(0, width))),
      mPixels(static_cast<size_t>(mStride / 4) * static_cast<size_t>(mHeight), fill) {}

Color UiImage::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return Color::clear();
    const uint32_t p = mPixels[static_cast<size_t>(y) * (mStride / 4) + static_cast<size_t>(x)];
    const float a = static_cast<float>(p >> 24) / 255.0f;
    if (a == 0) return Color::clear();
    // Divides the alpha out again: 0x80400000 has alpha 128/255 and red 64/255, which gives red
    // 0.5. The cap catches a colour stored larger than its alpha.
    auto ch = [&](int shift) { return std::min(1.0f, static_cast<float>((p >> shift) & 0xFF) / 255.0f / a); };
    return {ch(16), ch(8), ch(0), a};
}

void UiImage::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return;
    const float a = Clamp01(c.a);
    // Premultiplies by alpha: red 1 at alpha 0.5 is stored as 0x80800000. At low alpha few colour
    // steps remain, so reading back may give a slightly different colour.
    auto ch = [&](float v) { return static_cast<uint32_t>(std::lround(Clamp01(v) * a * 255)); };
    mPixels[static_cast<size_t>(y) * (mStride / 4) + static_cast<size_t>(x)] =
        (static_cast<uint32_t>(std::lround(a * 255)) << 24) | (ch(c.r) << 16) | (ch(c.g) << 8) | ch(c.b);
}

namespace {

// Takes over the surface and destroys it whether or not it loaded. Cairo reports a failed load
// through the surface's status, which becomes an empty result here.
std::optional<UiImage> FromSurface(cairo_surface_t* surface) {
    std::optional<UiImage> result;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        // Whatever the PNG's format, draw it onto ARGB32.
        const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
        UiImage image(w, h);
        cairo_surface_t* target = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(image.data()), CAIRO_FORMAT_ARGB32, w, h, image.stride());
        cairo_t* cr = cairo_create(target);
        cairo_set_source_surface(cr, surface, 0, 0);
        // SOURCE replaces the pixels, alpha included, instead of blending with the image's fill.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(target);
        cairo_surface_destroy(target);
        result = std::move(image);
    }
    cairo_surface_destroy(surface);
    return result;
}

struct ByteReader {
    const std::vector<uint8_t>* bytes;
    size_t offset = 0;
};

cairo_status_t ReadBytes(void* closure, unsigned char* data, unsigned int length) {
    auto* r = static_cast<ByteReader*>(closure);
    // A short read is an error, as cairo asks for exactly the bytes it needs. The offset cannot
    // pass the size, so the subtraction does not wrap.
    if (r->bytes->size() - r->offset < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, r->bytes->data() + r->offset, length);
    r->offset += length;
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::optional<UiImage> UiImage::LoadPng(const std::string& path) {
    return FromSurface(cairo_image_surface_create_from_png(path.c_str()));
}

std::optional<UiImage> UiImage::DecodePng(const std::vector<uint8_t>& bytes) {
    ByteReader reader{&bytes};
    return FromSurface(cairo_image_surface_create_from_png_stream(ReadBytes, &reader));
}

bool UiImage::SavePng(const std::string& path) const {
    if (mWidth == 0 || mHeight == 0) return false;
    // Cairo wants a mutable pointer, but writing a PNG only reads the pixels.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(mPixels.data())), CAIRO_FORMAT_ARGB32, mWidth, mHeight,
        mStride);
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

ImageDifference CompareImages(const UiImage& a, const UiImage& b, int channelTolerance) {
    ImageDifference d;
    // For unequal sizes every pixel of the enclosing size counts as different: 100x50 against
    // 80x60 gives 6000. The cast comes first so that the product is computed in 64 bits.
    d.totalPixels = static_cast<int64_t>(std::max(a.width(), b.width())) * std::max(a.height(), b.height());
    if (a.width() != b.width() || a.height() != b.height()) {
        d.differingPixels = d.totalPixels;
        d.maxChannelDelta = 255;
        return d;
    }
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const Color p = a.GetPixel(x, y), q = b.GetPixel(x, y);
            // Weighting by alpha makes colour differences in nearly transparent pixels count for
            // little.
            const float deltas[4] = {p.r * p.a - q.r * q.a, p.g * p.a - q.g * q.a, p.b * p.a - q.b * q.a, p.a - q.a};
            int worst = 0;
            for (float v : deltas) worst = std::max(worst, static_cast<int>(std::lround(std::abs(v) * 255)));
            d.maxChannelDelta = std::max(d.maxChannelDelta, worst);
            // A delta equal to the tolerance does not count as different, though it still shows in
            // maxChannelDelta.
            if (worst > channelTolerance) ++d.differingPixels;
        }
    return d;
}

}  // namespace engine::ui
