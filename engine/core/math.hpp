// SPDX-License-Identifier: MIT
// Small value types shared by the whole engine: vectors, colours, rectangles.
#pragma once
#include <cmath>
#include <cstring>
#include <type_traits>

namespace engine {

struct Vec2 {
    float x = 0, y = 0;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vec2, Vec2) = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend Vec3 operator/(Vec3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
    friend bool operator==(Vec3, Vec3) = default;
    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
};

// Component-wise product, used for scales through a hierarchy.
inline Vec3 scale(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
inline float distance(Vec3 a, Vec3 b) {
    return (a - b).magnitude();
}

// Moves `current` toward `target` by at most `max_delta`, never overshooting.
inline Vec3 move_towards(Vec3 current, Vec3 target, float max_delta) {
    Vec3 d = target - current;
    float dist = d.magnitude();
    if (dist <= max_delta || dist == 0.0f) return target;
    return current + d / dist * max_delta;
}

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(Color, Color) = default;
};

// A rectangle in pixels, origin top-left, y down (screen and GUI space).
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    friend bool operator==(Rect, Rect) = default;
};

// Equal to the bit: a set that leaves these bits is no change (unlike ==, 0 and -0 differ, as they do in the
// trace's text).
template <class T>
bool same_bits(const T& a, const T& b) {
    static_assert(std::is_trivially_copyable_v<T>);
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace engine
