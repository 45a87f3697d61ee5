// An image graphic: a sprite, or a plain colour fill when it has none, tinted by its colour.
// A Filled image shows only the fillAmount() fraction of its rectangle, from the fill origin
// (Horizontal: 0 left, 1 right; Vertical: 0 bottom, 1 top); the sprite is not squeezed, the
// rest of it is cut off. Main thread only.
#pragma once

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace engine::ui {

class Image final : public Graphic {
public:
    enum class Type { Simple = 0, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1 };
    enum class OriginHorizontal { Left = 0, Right = 1 };
    enum class OriginVertical { Bottom = 0, Top = 1 };

    Ref<Sprite> sprite() const { return mSprite; }
    void SetSprite(const Ref<Sprite>& sprite) { mSprite = sprite; }
    Type type() const noexcept { return mType; }
    void SetType(Type t) { mType = t; }
    FillMethod fillMethod() const noexcept { return mFillMethod; }
    void SetFillMethod(FillMethod m) { mFillMethod = m; }
    int fillOrigin() const noexcept { return mFillOrigin; }
    void SetFillOrigin(int origin) { mFillOrigin = origin; }
    float fillAmount() const noexcept { return mFillAmount; }
    // Clamped to 0..1.
    void SetFillAmount(float amount) { mFillAmount = Clamp01(amount); }

    // The part of `full` that a Filled image shows (all of it for Simple).
    Rect FilledRect(const Rect& full) const;
    void OnDraw(Painter& painter, const Rect& screenRect, float scale) const override;

private:
    Ref<Sprite> mSprite;
    Type mType = Type::Simple;
    FillMethod mFillMethod = FillMethod::Horizontal;
    int mFillOrigin = 0;
    float mFillAmount = 1;
};

}  // namespace engine::ui
