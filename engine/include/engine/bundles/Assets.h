// Asset objects that are not scene objects: text assets (packaged text resources, bundle
// contents). Assets are engine objects: a destroyed asset (an unloaded bundle's, for example)
// tests false through its handles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class TextAsset : public Object {
public:
    TextAsset(std::string name, std::vector<uint8_t> bytes) : Object(std::move(name)), mBytes(std::move(bytes)) {}
    static Ref<TextAsset> Create(std::string name, std::vector<uint8_t> bytes) {
        return Ref<TextAsset>(std::make_shared<TextAsset>(std::move(name), std::move(bytes)));
    }

    const std::vector<uint8_t>& bytes() const noexcept { return mBytes; }
    // The bytes as UTF-8 text; a leading UTF-8 byte-order mark is not part of the text.
    std::string text() const {
        size_t skip = (mBytes.size() >= 3 && mBytes[0] == 0xEF && mBytes[1] == 0xBB && mBytes[2] == 0xBF) ? 3 : 0;
        return std::string(mBytes.begin() + static_cast<std::ptrdiff_t>(skip), mBytes.end());
    }

private:
    std::vector<uint8_t> mBytes;
};

}  // namespace engine
