// Small value types of the engine's maths: 2D and 3D vectors.
#pragma once

#include <cmath>
#include <string>

namespace engine {

// A plain value: the operators take copies and return a new vector, and a default-constructed one
// is (0, 0).
struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    friend constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
    // Exact comparison with no tolerance, so results that differ only by rounding are unequal; a
    // NaN component makes a vector unequal even to itself.
    friend constexpr bool operator==(Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; }
    float magnitude() const { return std::sqrt(x * x + y * y); }
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    static constexpr Vector3 zero() { return {0, 0, 0}; }
    // The neutral scale. Transform starts its local scale here because a default Vector3 is all
    // zeros.
    static constexpr Vector3 one() { return {1, 1, 1}; }
    friend constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr bool operator==(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
    // Component-wise product and quotient, used for scale composition.
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    // Undoes Scale on each axis where b is nonzero; a zero axis has lost its value and cannot be
    // recovered.
    static Vector3 InverseScale(Vector3 a, Vector3 b) {
        // A zero divisor yields 0 instead of infinity or NaN: (6, 4, 5) by (2, 0, 5) gives (3, 0,
        // 1).
        auto div = [](float v, float s) { return s == 0 ? 0.0f : v / s; };
        return {div(a.x, b.x), div(a.y, b.y), div(a.z, b.z)};
    }
    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    // "(x.xx, y.yy, z.zz)", the engine's text form of a vector.
    std::string ToString() const;
};

}  // namespace engine
