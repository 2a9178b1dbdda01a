// SPDX-License-Identifier: MIT
// What a platform hands the frame loop between two frames: the primary pointer going down, moving and going
// up, and the Back key. A front end (the window, a page, a Java host) turns its own events into these.
#pragma once
#include "engine/core/math.hpp"
#include "engine/input/input.hpp"

namespace engine {

struct InputEvent {
    enum class Kind { pointer_down, pointer_move, pointer_up, back, inspector_key };
    Kind kind = Kind::pointer_move;
    Vec2 position{};  // pixels, origin top-left; not used by `back`
};

// The events between two frames folded into the InputState of the frame about to run. A press and a release
// that arrive within one frame are split over two frames, so the game always sees the press before the
// release, as it would on a phone, each at its own position.
class EventInput {
  public:
    void event(const InputEvent& e);
    // The state for the frame about to run; starts gathering the next one.
    InputState take();

  private:
    void press(Vec2 p);
    void release(Vec2 p);

    InputState next_{};  // the flags gathered for the next frame
    Vec2 latest_{}, down_at_{}, up_at_{};
    bool held_ = false;
    bool pending_up_ = false;
};

}  // namespace engine
