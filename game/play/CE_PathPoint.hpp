// SPDX-License-Identifier: MIT
// One leg of a path: a direction and the coordinate on that direction's axis that ends the leg.
#pragma once
#include <cstdint>

class CE_PathPoint {
  public:
    // Direction codes of m_forward; any other value keeps the direction of the leg before.
    static constexpr int32_t m_up = 0;     // +y, ends when y > m_point
    static constexpr int32_t m_left = 1;   // -x, ends when x < m_point
    static constexpr int32_t m_down = 2;   // -y, ends when y < m_point
    static constexpr int32_t m_right = 3;  // +x, ends when x > m_point

    float m_point = 0;
    int32_t m_forward = 0;
};
