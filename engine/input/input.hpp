// SPDX-License-Identifier: MIT
// Pointer and key state of the current frame, filled by the backend before the frame runs.
// The primary pointer is mouse button 0 or the first touch. Positions are pixels, origin top-left.
#pragma once
#include "engine/core/context.hpp"
#include "engine/core/math.hpp"

namespace engine {

enum class KeyCode : int { escape = 27 };  // Escape is also the Android Back key

struct InputState {
    bool pointer_down = false;  // went down in this frame
    bool pointer_held = false;  // is down (including the frame it went down)
    bool pointer_up = false;    // went up in this frame
    Vec2 pointer_position{};
    bool escape_down = false;
    bool inspector_key_down = false;  // F2: opens a developer's panel over the game (the ad inspector)
};

class Input {
  public:
    static bool get_pointer_down() { return state().pointer_down; }
    static bool get_pointer() { return state().pointer_held; }
    static bool get_pointer_up() { return state().pointer_up; }
    static Vec2 pointer_position() { return state().pointer_position; }
    static bool get_key_down(KeyCode k) { return k == KeyCode::escape && state().escape_down; }

    // The current context's.
    static const InputState& state() { return Context::current().get<InputState>(HotState::frame_input); }
    static void set_state(const InputState& s);
};

}  // namespace engine
