#include "engine/backend/sdl/pointer.hpp"

namespace engine::sdl {

void PointerTracker::press(Vec2 p) {
    latest_ = p;
    if (held_) return;
    held_ = true;
    next_.pointer_down = true;
    down_at_ = p;
}

void PointerTracker::release(Vec2 p) {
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

void PointerTracker::handle(const SDL_Event& e, float scale_x, float scale_y, int width, int height) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                press({e.button.x * scale_x, e.button.y * scale_y});
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                release({e.button.x * scale_x, e.button.y * scale_y});
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID && !finger_active_)
                latest_ = {e.motion.x * scale_x, e.motion.y * scale_y};
            break;
        case SDL_FINGERDOWN:
            if (!finger_active_ && !held_) {
                finger_active_ = true;
                finger_ = e.tfinger.fingerId;
                press({e.tfinger.x * width, e.tfinger.y * height});
            }
            break;
        case SDL_FINGERMOTION:
            if (finger_active_ && e.tfinger.fingerId == finger_)
                latest_ = {e.tfinger.x * width, e.tfinger.y * height};
            break;
        case SDL_FINGERUP:
            if (finger_active_ && e.tfinger.fingerId == finger_) {
                finger_active_ = false;
                release({e.tfinger.x * width, e.tfinger.y * height});
            }
            break;
        case SDL_KEYDOWN:
            if (!e.key.repeat && (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE ||
                                  e.key.keysym.scancode == SDL_SCANCODE_AC_BACK))
                next_.escape_down = true;
            break;
        default:
            break;
    }
}

InputState PointerTracker::take() {
    InputState s = next_;
    s.pointer_held = held_;
    // A slow frame may gather a whole drag: the press is seen where it went down, the release where it
    // went up, and only a frame without either sees the latest position.
    s.pointer_position = s.pointer_down ? down_at_ : s.pointer_up ? up_at_ : latest_;
    next_.pointer_down = false;
    next_.pointer_up = false;
    next_.escape_down = false;
    if (pending_up_) {
        pending_up_ = false;
        next_.pointer_up = true;
        held_ = false;
    }
    return s;
}

}  // namespace engine::sdl
