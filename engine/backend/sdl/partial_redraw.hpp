// SPDX-License-Identifier: MIT
// Redraws on a target that keeps its pixels between frames (the software renderer's window surface) only
// what changed since the last frame drawn there: the rectangles engine::Damage finds, each drawn by the
// painter inside its own clip. The pixels come out as a whole draw would make them.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "engine/backend/sdl/painter.hpp"
#include "engine/render/damage.hpp"

namespace engine::sdl {

class PartialRedraw {
  public:
    explicit PartialRedraw(Painter& painter) : painter_(painter) {}

    // Draws the changed parts of `list` into the renderer's target (not presented); returns the rectangles
    // drawn, none when the target already shows `list`.
    const std::vector<SDL_Rect>& draw(const DrawList& list);
    // The target's pixels are lost or were drawn by someone else: the next draw is whole.
    void forget() { damage_.forget(); }

  private:
    Painter& painter_;
    Damage damage_;
    std::vector<uint8_t> in_parts_;
    std::vector<SDL_Rect> rects_;
};

}  // namespace engine::sdl
