// Rays and the ray test against the box colliders of the current scene.
#pragma once
#include <optional>

#include "engine/core/math.hpp"

namespace engine {

class BoxCollider;

struct Ray {
    Vec3 origin{};
    Vec3 direction{0, 0, 1};  // unit length
};

struct RaycastHit {
    BoxCollider* collider = nullptr;
    Vec3 point{};
    float distance = 0;
};

class Physics {
public:
    // Nearest enabled collider on an object active in the hierarchy that the ray enters within
    // `max_distance`; a ray starting inside a box hits it at distance 0.
    static std::optional<RaycastHit> raycast(const Ray& ray, float max_distance);
};

}  // namespace engine
