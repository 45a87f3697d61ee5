// A picture that images draw: engine-owned, shared by handle. Created from pixels or loaded from
// a PNG file. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/ui/UiImage.h"

namespace engine::ui {

class Sprite final : public Object {
public:
    explicit Sprite(std::string name, UiImage pixels)
        : Object(std::move(name)), mPixels(std::make_shared<const UiImage>(std::move(pixels))) {}

    static Ref<Sprite> Create(std::string name, UiImage pixels);
    // Null with one console error when the file cannot be read as a PNG.
    static Ref<Sprite> LoadFromFile(const std::string& path);

    const UiImage& texture() const noexcept { return *mPixels; }
    Vector2 size() const { return {static_cast<float>(mPixels->width()), static_cast<float>(mPixels->height())}; }

private:
    std::shared_ptr<const UiImage> mPixels;
};

}  // namespace engine::ui
