#include "engine/input/input_event.hpp"

namespace engine {

void EventInput::press(Vec2 p) {
    latest_ = p;
    if (held_) return;
    held_ = true;
    next_.pointer_down = true;
    down_at_ = p;
}

void EventInput::release(Vec2 p) {
    latest_ = p;
    if (!held_ || pending_up_) return;
    up_at_ = p;
    if (next_.pointer_down)
        pending_up_ = true;  // pressed in this very frame: the release goes to the next one
    else {
        next_.pointer_up = true;
        held_ = false;
    }
}

void EventInput::event(const InputEvent& e) {
    switch (e.kind) {
        case InputEvent::Kind::pointer_down:
            press(e.position);
            break;
        case InputEvent::Kind::pointer_up:
            release(e.position);
            break;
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
    s.pointer_held = held_;
    // A slow frame may gather a whole drag: the press is seen where it went down, the release where it
    // went up, and only a frame without either sees the latest position.
    s.pointer_position = s.pointer_down ? down_at_ : s.pointer_up ? up_at_ : latest_;
    next_.pointer_down = false;
    next_.pointer_up = false;
    next_.escape_down = false;
    next_.inspector_key_down = false;
    if (pending_up_) {
        pending_up_ = false;
        next_.pointer_up = true;
        held_ = false;
    }
    return s;
}

}  // namespace engine
