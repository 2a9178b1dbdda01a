// Mouse, touch and keys from SDL events to the InputState of one frame. The left mouse button or the first
// finger is the primary pointer; mouse events that SDL makes up from touches are ignored (the finger events
// already count). A press and release that arrive within one frame are split over two frames, so the game
// always sees the press before the release, as it would on a phone, each at its own position.
#pragma once
#include <SDL.h>

#include "engine/input/input.hpp"

namespace engine::sdl {

class PointerTracker {
  public:
    // `scale_x`, `scale_y` turn window coordinates into drawable pixels (not 1 on high-DPI screens);
    // `width`, `height` are the drawable size, for the normalised finger positions.
    void handle(const SDL_Event& e, float scale_x, float scale_y, int width, int height);
    // The state for the frame about to run; starts gathering the next one.
    InputState take();

  private:
    void press(Vec2 p);
    void release(Vec2 p);

    InputState next_{};  // the flags gathered for the next frame
    Vec2 latest_{}, down_at_{}, up_at_{};
    bool held_ = false;
    bool pending_up_ = false;
    bool finger_active_ = false;
    SDL_FingerID finger_ = 0;
};

}  // namespace engine::sdl
