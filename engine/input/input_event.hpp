// SPDX-License-Identifier: MIT
// What a platform hands the frame loop between two frames: the primary pointer going down, moving and going
// up, and the Back key. A front end (the window, a page, a Java host) turns its own events into these.
#pragma once
#include <cstddef>

#include "engine/core/math.hpp"
#include "engine/input/input.hpp"

namespace engine {

struct InputEvent {
    enum class Kind { pointer_down, pointer_move, pointer_up, back, inspector_key };
    Kind kind = Kind::pointer_move;
    Vec2 position{};  // pixels, origin top-left; not used by `back`
};

// The events between two frames folded into the InputState of the frame about to run. The pointer's edges
// (its presses and releases) are handed out one a frame, in the order they came, each at its own position:
// a press and a release within one frame are split over two, so the game always sees the press before the
// release, as it would on a phone; and a release followed at once by the next press (a quick second tap
// after a drag, in one slow frame) keeps the release, which would otherwise count only as the press.
class EventInput {
  public:
    void event(const InputEvent& e);
    // The state for the frame about to run; starts gathering the next one.
    InputState take();

  private:
    struct Edge {
        bool down;
        Vec2 at;
    };
    // Edges not yet handed out, oldest first; beyond these (a frame loop stalled through many taps) a press
    // is dropped with its release.
    static constexpr std::size_t max_edges = 16;

    InputState next_{};  // the keys gathered for the next frame
    Edge edges_[max_edges]{};
    std::size_t first_ = 0, count_ = 0;
    Vec2 latest_{};
    bool held_ = false;       // as the frames have seen it so far
    bool held_last_ = false;  // once every edge gathered has been handed out
};

}  // namespace engine
