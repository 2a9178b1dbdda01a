#include "engine/input/input_layers.hpp"

#include "engine/core/context.hpp"

namespace engine {
namespace {

struct Layer {
    InputLayers::Claim claim;
    InputLayers::Handler handler;
};

struct Router {
    std::array<Layer, input_layer_count> layers;
    std::array<InputState, input_layer_count> views{};
    InputState whole{};
    InputLayer press_owner = InputLayer::game;  // the layer the press in progress went down in
    bool split = false;  // the views hold more than the position: a press or a key was handed out
};

bool untouched(const InputState& in) {
    return !in.pointer_down && !in.pointer_held && !in.pointer_up && !in.escape_down &&
           !in.inspector_key_down;
}

Router& router() {
    return Context::current().get<Router>(HotState::input_layers);
}

int index(InputLayer l) {
    return static_cast<int>(l);
}

// The topmost layer whose claim takes that part, else the game.
template <class Takes>
InputLayer top_taker(const InputState& in, Takes takes) {
    Router& r = router();
    for (int i = input_layer_count - 1; i > 0; --i)
        if (r.layers[i].claim && takes(r.layers[i].claim(in))) return static_cast<InputLayer>(i);
    return InputLayer::game;
}

}  // namespace

void InputLayers::set(InputLayer layer, Claim claim, Handler handler) {
    router().layers[index(layer)] = {std::move(claim), std::move(handler)};
}

void InputLayers::clear() {
    router() = Router{};
}

void InputLayers::route(const InputState& in) {
    Router& r = router();
    r.whole = in;
    // Most frames: nothing pressed, no key, the pointer where it was; every layer's part is as it was.
    if (untouched(in) && !r.split && in.pointer_position == r.views[0].pointer_position) {
        Input::set_state(r.views[0]);
        return;
    }
    r.split = !untouched(in);
    if (in.pointer_down) r.press_owner = top_taker(in, [](InputClaim c) { return c.pointer; });
    const InputLayer key_owner =
        in.escape_down ? top_taker(in, [](InputClaim c) { return c.key; }) : InputLayer::game;
    for (int i = 0; i < input_layer_count; ++i) {
        InputState& v = r.views[i];
        v = InputState{};
        v.pointer_position = in.pointer_position;
        if (index(r.press_owner) == i) {
            v.pointer_down = in.pointer_down;
            v.pointer_held = in.pointer_held;
            v.pointer_up = in.pointer_up;
        }
        v.escape_down = in.escape_down && index(key_owner) == i;
        v.inspector_key_down = in.inspector_key_down && i == index(InputLayer::inspector);
    }
    // A press once it is over goes to whoever takes the next one.
    if (!in.pointer_held) r.press_owner = InputLayer::game;
    Input::set_state(r.views[0]);
    for (int i = input_layer_count - 1; i > 0; --i) {
        const InputState& v = r.views[i];
        if (r.layers[i].handler &&
            (v.escape_down || v.inspector_key_down || v.pointer_down || v.pointer_held || v.pointer_up))
            r.layers[i].handler(v);
    }
}

const InputState& InputLayers::of(InputLayer layer) {
    return router().views[index(layer)];
}

const InputState& InputLayers::whole() {
    return router().whole;
}

bool InputLayers::covered(InputLayer layer, Vec2 at) {
    InputState press;
    press.pointer_down = press.pointer_held = true;
    press.pointer_position = at;
    Router& r = router();
    for (int i = input_layer_count - 1; i > index(layer); --i)
        if (r.layers[i].claim && r.layers[i].claim(press).pointer) return true;
    return false;
}

}  // namespace engine
