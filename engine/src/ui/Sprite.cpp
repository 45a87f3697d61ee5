/*
 * Makes sprites from decoded pixels or from a PNG file; one loaded from a file takes the file's
 * name without folder and extension, and an unreadable file is logged and gives null.
 */
#include "engine/ui/Sprite.h"

#include <filesystem>

#include "engine/core/Console.h"

namespace engine::ui {

Ref<Sprite> Sprite::Create(std::string name, UiImage pixels) {
    return Ref<Sprite>(std::make_shared<Sprite>(std::move(name), std::move(pixels)));
}

Ref<Sprite> Sprite::LoadFromFile(const std::string& path) {
    auto image = UiImage::LoadPng(path);
    if (!image) {
        Debug::LogError("Sprite: cannot read the PNG file " + path);
        return {};
    }
    return Create(std::filesystem::path(path).stem().string(), std::move(*image));
}

}  // namespace engine::ui
