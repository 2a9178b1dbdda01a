// SPDX-License-Identifier: MIT
// The pointer of an input script or a bot in a window. Such a source sets only what changes (a down, a move,
// an up), so its state is carried from frame to frame as a headless run carries it: held from its down to its
// up, and kept where it was last put. While the source holds the pointer, or in a frame where it presses or
// releases, it drives the frame; in every other frame the real mouse or finger does.
#pragma once
#include <cstdint>

#include "engine/input/input.hpp"
#include "engine/input/input_source.hpp"

namespace engine {

class ScriptedPointer {
  public:
    // `real`: what the mouse, touch and keys gave for frame `frame`, whose run time at its start is `t`.
    // Returns the state that frame runs with; a Back key from either side counts.
    InputState frame(const InputState& real, InputSource& source, uint64_t frame, double t);

  private:
    InputState carried_{};
};

}  // namespace engine
