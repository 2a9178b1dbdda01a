#include "engine/input/input_event.hpp"

namespace engine {

void EventInput::event(const InputEvent& e) {
    switch (e.kind) {
        case InputEvent::Kind::pointer_down:
        case InputEvent::Kind::pointer_up: {
            latest_ = e.position;
            const bool down = e.kind == InputEvent::Kind::pointer_down;
            // A second press while one is down, or a release without a press, is not an edge.
            if (down == held_last_) break;
            // A press is kept only with room for its release after it, so the pointer never stays down; a
            // press dropped so drops its release too (that comes as a release without a press).
            if (down ? count_ + 2 > max_edges : count_ == max_edges) break;
            edges_[(first_ + count_++) % max_edges] = {down, e.position};
            held_last_ = down;
            break;
        }
        case InputEvent::Kind::pointer_move:
            latest_ = e.position;
            break;
        case InputEvent::Kind::back:
            next_.escape_down = true;
            break;
        case InputEvent::Kind::inspector_key:
            next_.inspector_key_down = true;
            break;
    }
}

InputState EventInput::take() {
    InputState s = next_;
    next_.escape_down = false;
    next_.inspector_key_down = false;
    // At most one edge a frame: the one that came first.
    bool edge = false;
    if (count_ > 0) {
        const Edge& e = edges_[first_];
        first_ = (first_ + 1) % max_edges;
        --count_;
        edge = true;
        held_ = e.down;
        s.pointer_down = e.down;
        s.pointer_up = !e.down;
        s.pointer_position = e.at;
    }
    s.pointer_held = held_;
    // A slow frame may gather a whole drag: the press is seen where it went down, the release where it
    // went up, and only a frame without either sees the latest position.
    if (!edge) s.pointer_position = latest_;
    return s;
}

}  // namespace engine
