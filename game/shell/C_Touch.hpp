// SPDX-License-Identifier: MIT
// All taps: a ray from the main camera through the primary pointer, told apart by the tag of what it hits.
#pragma once
#include "engine/core/component.hpp"
#include "engine/physics/ray.hpp"

class C_Touch : public engine::Component {
  public:
    // Beyond this along the ray nothing is found.
    static constexpr float m_rayDistance = 25;

    static inline engine::Ray m_ray{};
    static inline engine::RaycastHit m_hit{};

    void on_frame() override;

  private:
    // The pointer ray test; stores the ray and, on a hit, the nearest hit.
    static bool f_RayTest();
};
