#include "engine/backend/sdl/pointer.hpp"

namespace engine::sdl {

void PointerTracker::press(Vec2 p) {
    next_.pointer_position = p;
    if (held_) return;
    held_ = true;
    next_.pointer_down = true;
}

void PointerTracker::release(Vec2 p) {
    next_.pointer_position = p;
    if (!held_ || pending_up_) return;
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
                next_.pointer_position = {e.motion.x * scale_x, e.motion.y * scale_y};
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
                next_.pointer_position = {e.tfinger.x * width, e.tfinger.y * height};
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
