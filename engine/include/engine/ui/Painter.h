// What graphics draw with: the renderer implements it. Rectangles are screen pixels with the
// origin at the bottom-left corner. Main thread only.
#pragma once

#include <string_view>

#include "engine/ui/Geometry.h"

namespace engine::ui {

class Sprite;
struct TextStyle;

class Painter {
public:
    virtual ~Painter() = default;
    virtual void FillRect(const Rect& rect, Color color) = 0;
    // The sprite stretched over `rect`, tinted, showing only what lies inside `clip`.
    virtual void DrawSprite(const Sprite& sprite, const Rect& rect, Color tint, const Rect& clip) = 0;
    // Text laid out in `rect`; `scale` multiplies the style's sizes.
    virtual void DrawText(const TextStyle& style, std::string_view text, const Rect& rect, float scale) = 0;
};

}  // namespace engine::ui
