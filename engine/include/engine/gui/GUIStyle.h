// Looks of the immediate-mode GUI's controls: a style says how a box, a label or a button is
// drawn in each state (normal, under the mouse, pressed), how much room it keeps around and
// inside it, and how its text is set; a skin is the set of styles the controls use when the
// caller names none. Plain values, copied freely (a tool copies the skin's label style and
// changes its font size). Main thread only (measuring uses the UI's text engine).
#pragma once

#include <string>
#include <string_view>

#include "engine/ui/Geometry.h"
#include "engine/ui/Text.h"

namespace engine::gui {

using ui::Color;
using ui::Rect;

// Room on the four sides of a rectangle, in GUI pixels.
struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;

    constexpr float horizontal() const { return left + right; }
    constexpr float vertical() const { return top + bottom; }
    constexpr Rect Add(const Rect& r) const { return {r.x - left, r.y - top, r.width + horizontal(), r.height + vertical()}; }
    constexpr Rect Remove(const Rect& r) const {
        return {r.x + left, r.y + top, r.width - horizontal(), r.height - vertical()};
    }
};

struct GUIStyleState {
    Color background = Color::clear();  // fill of the control's rectangle
    Color border = Color::clear();      // outline, borderWidth thick
    Color textColor = Color::white();
};

inline constexpr int kDefaultGuiFontSize = 14;

class GUIStyle {
public:
    GUIStyleState normal, hover, active;
    RectOffset margin;   // space kept to neighbours in a layout
    RectOffset padding;  // space between the rectangle and the text
    float borderWidth = 0;
    std::string font = ui::kDefaultFontFamily;
    int fontSize = 0;  // pixels; 0 is kDefaultGuiFontSize
    ui::FontStyle fontStyle = ui::FontStyle::Normal;
    ui::TextAnchor alignment = ui::TextAnchor::UpperLeft;
    bool wordWrap = false;
    bool richText = false;
    // A layout gives the control this width or height when it is above 0.
    float fixedWidth = 0, fixedHeight = 0;

    // The text on one line, padding included.
    Vector2 CalcSize(std::string_view text) const;
    // The height the text needs in a control `width` wide (padding included), wrapped when the
    // style wraps words.
    float CalcHeight(std::string_view text, float width) const;

    // The text style of a state, before the GUI's colours tint it.
    ui::TextStyle TextStyleOf(const GUIStyleState& state) const;
};

class GUISkin {
public:
    GUIStyle box;     // a translucent dark panel, title at the top centre
    GUIStyle label;   // text only, wrapped
    GUIStyle button;  // a grey plate that lightens under the mouse and darkens while pressed

    // The engine's own look.
    static const GUISkin& Default();
};

}  // namespace engine::gui
