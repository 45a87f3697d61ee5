// Drawing in screen space on top of the canvases, for immediate-mode tools (an overlay that
// issues its boxes, labels and textures anew every frame). Rectangles here are GUI coordinates:
// pixels with the origin at the top-left corner, y down. Each command keeps the matrix that was
// current when it was added (an affine map applied to its rectangle, e.g. a rotation around a
// pivot). The renderer draws the commands in order after the canvases and clears the list.
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/Geometry.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

namespace engine::ui {

// x' = xx * x + xy * y + x0, y' = yx * x + yy * y + y0
struct Matrix2D {
    float xx = 1, yx = 0, xy = 0, yy = 1, x0 = 0, y0 = 0;
    static Matrix2D Identity() { return {}; }
    static Matrix2D Translate(float dx, float dy) { return {1, 0, 0, 1, dx, dy}; }
    // Rotation by `degrees` (clockwise on screen) around a pivot.
    static Matrix2D RotateAround(float degrees, Vector2 pivot);
    Matrix2D operator*(const Matrix2D& o) const;  // this after o
    Vector2 Apply(Vector2 p) const { return {xx * p.x + xy * p.y + x0, yx * p.x + yy * p.y + y0}; }
};

class ScreenDrawList {
public:
    enum class Kind { Box, Label, Texture };
    struct Command {
        Kind kind;
        Rect rect;            // GUI coordinates
        Matrix2D matrix;
        Color color;          // box fill, texture tint
        Color borderColor;    // box outline
        float borderWidth = 0;
        std::string text;     // label
        TextStyle style;      // label
        Ref<Sprite> sprite;   // texture; none draws a white texture (a plain fill)
    };

    void SetMatrix(const Matrix2D& m) { mMatrix = m; }
    const Matrix2D& matrix() const { return mMatrix; }

    void Box(const Rect& rect, Color fill, Color border = Color::clear(), float borderWidth = 0);
    void Label(const Rect& rect, std::string text, const TextStyle& style);
    void Texture(const Rect& rect, const Ref<Sprite>& sprite, Color tint = Color::white());

    const std::vector<Command>& commands() const { return mCommands; }
    void Clear() {
        mCommands.clear();
        mMatrix = {};
    }

private:
    std::vector<Command> mCommands;
    Matrix2D mMatrix;
};

}  // namespace engine::ui
