// SPDX-License-Identifier: MIT
// Moves its object at creation onto the left or right screen edge, so that an element built for one aspect
// ratio still hugs the edge on another, and again whenever the screen changes size (a window or a page
// resized). Only the world x changes.
#pragma once
#include <cstdint>

#include "engine/core/component.hpp"

// Numbered row by row from the upper left; only MiddleLeft and MiddleRight move anything.
enum class ScreenAnchor : int32_t {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

class C_BorderAuto : public engine::Component {
  public:
    ScreenAnchor me_position = ScreenAnchor::UpperLeft;

    void on_create() override;
    void on_frame() override;

  private:
    void f_Anchor();
    int m_anchoredW = -1, m_anchoredH = -1;  // the screen size of the last anchoring
};
