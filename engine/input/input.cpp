/*
 * Stores the frame's input in the current context, where Input's getters read it.
 */
#include "engine/input/input.hpp"

namespace engine {

void Input::set_state(const InputState& s) {
    Context::current().get<InputState>(HotState::frame_input) = s;
}

}  // namespace engine
