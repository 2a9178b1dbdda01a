#include "engine/input/input.hpp"

#include "engine/core/context.hpp"

namespace engine {
namespace {

struct FrameInput {
    InputState state{};
};
InputState& frame_input() {
    return Context::current().get<FrameInput>().state;
}

}  // namespace

const InputState& Input::state() {
    return frame_input();
}

void Input::set_state(const InputState& s) {
    frame_input() = s;
}

}  // namespace engine
