// SPDX-License-Identifier: MIT
// Something that feeds the pointer and keys before each frame: the input script, or a bot.
#pragma once
#include <cstdint>

#include "engine/input/input.hpp"

namespace engine {

class InputSource {
  public:
    virtual ~InputSource() = default;
    // Called before frame `frame` (counted from 1) whose game time at its start is `t`; `state` holds what
    // earlier sources set for this frame (pointer_down/up/escape are per-frame, cleared before each frame).
    virtual void before_frame(uint64_t frame, double t, InputState& state) = 0;
    // True once the source has nothing more to do (a bot whose round is over).
    virtual bool finished() const { return false; }
};

}  // namespace engine
