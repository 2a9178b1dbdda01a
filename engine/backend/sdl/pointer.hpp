// SPDX-License-Identifier: MIT
// Mouse, touch and keys from SDL events to the frame loop's input events. The left mouse button or the first
// finger is the primary pointer; mouse events that SDL makes up from touches are ignored (the finger events
// already count).
#pragma once
#include <SDL.h>

#include <optional>

#include "engine/input/input_event.hpp"

namespace engine::sdl {

class PointerTracker {
  public:
    // `scale_x`, `scale_y` turn window coordinates into drawable pixels (not 1 on high-DPI screens);
    // `width`, `height` are the drawable size, for the normalised finger positions. Nothing for an event that
    // is not the primary pointer's or the Back key's.
    std::optional<InputEvent> translate(const SDL_Event& e, float scale_x, float scale_y, int width,
                                        int height);

  private:
    bool held_ = false;  // the primary pointer is down
    bool finger_active_ = false;
    SDL_FingerID finger_ = 0;
};

}  // namespace engine::sdl
