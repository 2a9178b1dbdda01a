// SPDX-License-Identifier: MIT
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
    // `max_distance`; a ray starting inside a box hits it at distance 0. Among colliders entered at the same
    // depth, the one whose object (or a child of it) draws the topmost sprite wins: the higher sort order,
    // then the later in scene order; one that draws nothing loses, and between those the first stays.
    static std::optional<RaycastHit> raycast(const Ray& ray, float max_distance);
};

}  // namespace engine
