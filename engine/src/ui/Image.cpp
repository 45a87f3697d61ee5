/*
 * Draws a sprite or a plain colour in a rectangle, cut down to the filled part when the type is
 * Filled.
 */
#include "engine/ui/Image.h"

#include "engine/ui/Painter.h"

namespace engine::ui {

// With x 10, width 200 and a fill of 0.25, the shown part is 50 wide and starts at 10, or at 210 -
// 50 = 160 when filled from the right.
Rect Image::FilledRect(const Rect& full) const {
    if (mType != Type::Filled) return full;
    Rect r = full;
    if (mFillMethod == FillMethod::Horizontal) {
        r.width = full.width * mFillAmount;
        if (mFillOrigin == static_cast<int>(OriginHorizontal::Right)) r.x = full.xMax() - r.width;
    } else {
        r.height = full.height * mFillAmount;
        if (mFillOrigin == static_cast<int>(OriginVertical::Top)) r.y = full.yMax() - r.height;
    }
    return r;
}

void Image::OnDraw(Painter& painter, const Rect& screenRect, float /*scale*/) const {
    const Rect shown = FilledRect(screenRect);
    if (shown.width <= 0 || shown.height <= 0) return;
    if (mSprite)
        painter.DrawSprite(*mSprite, screenRect, color(), shown);
    else
        painter.FillRect(shown, color());
}

}  // namespace engine::ui
