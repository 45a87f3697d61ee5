/*
 * Converts points between world and screen for an orthographic view, without applying any
 * rotation. The camera's position maps to the middle of the screen.
 */
#include "engine/ui/Camera.h"

#include "engine/core/Screen.h"

namespace engine::ui {

int Camera::pixelWidth() const { return Screen::width(); }
int Camera::pixelHeight() const { return Screen::height(); }

float Camera::UnitsPerPixel() const {
    const int h = pixelHeight();
    // The orthographic size is half the visible height: size 5 on 1000 pixels gives 0.01 units per
    // pixel.
    return h > 0 ? 2 * mOrthographicSize / static_cast<float>(h) : 0.0f;
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    auto t = transform();
    const Vector3 c = t ? t->position() : Vector3{};
    const float upp = UnitsPerPixel();
    // Zero comes from a screen without height or a zero orthographic size, and would be a divisor
    // below.
    if (upp == 0) return {0, 0, world.z};
    return {(world.x - c.x) / upp + pixelWidth() / 2.0f, (world.y - c.y) / upp + pixelHeight() / 2.0f, world.z - c.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    auto t = transform();
    const Vector3 c = t ? t->position() : Vector3{};
    const float upp = UnitsPerPixel();
    return {c.x + (screen.x - pixelWidth() / 2.0f) * upp, c.y + (screen.y - pixelHeight() / 2.0f) * upp, screen.z};
}

}  // namespace engine::ui
