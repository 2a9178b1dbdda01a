/*
 * Turns one SDL event at a time into at most one input event, remembering between calls whether a
 * press is open and which finger owns it. Mouse positions are scaled from window coordinates and
 * finger positions multiplied by the drawable size, so both come out in the same pixels. A finger
 * that opens a press owns it until that same finger lifts.
 */
#include "engine/backend/sdl/pointer.hpp"

namespace engine::sdl {

std::optional<InputEvent> PointerTracker::translate(const SDL_Event& e, float scale_x, float scale_y,
                                                    int width, int height) {
    using K = InputEvent::Kind;
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                // Set before the kind is chosen from it; while it is true, no finger can open a
                // press.
                held_ = e.type == SDL_MOUSEBUTTONDOWN;
                return InputEvent{held_ ? K::pointer_down : K::pointer_up,
                                  {e.button.x * scale_x, e.button.y * scale_y}};
            }
            break;
        case SDL_MOUSEMOTION:
            // Moves pass with no button held too, but not during a touch, where they would pull
            // the pointer away from the finger.
            if (e.motion.which != SDL_TOUCH_MOUSEID && !finger_active_)
                return InputEvent{K::pointer_move, {e.motion.x * scale_x, e.motion.y * scale_y}};
            break;
        case SDL_FINGERDOWN:
            // A finger while the mouse or another finger is down is not the primary pointer.
            if (!finger_active_ && !held_) {
                finger_active_ = true;
                held_ = true;
                finger_ = e.tfinger.fingerId;
                // Finger positions run from 0 to 1: x 0.5 on a 1080 pixel wide target gives 540.
                return InputEvent{K::pointer_down, {e.tfinger.x * width, e.tfinger.y * height}};
            }
            break;
        case SDL_FINGERMOTION:
            if (finger_active_ && e.tfinger.fingerId == finger_)
                return InputEvent{K::pointer_move, {e.tfinger.x * width, e.tfinger.y * height}};
            break;
        case SDL_FINGERUP:
            // The lift of a finger that was turned away at its press must not end the press
            // another one holds.
            if (finger_active_ && e.tfinger.fingerId == finger_) {
                finger_active_ = false;
                held_ = false;
                return InputEvent{K::pointer_up, {e.tfinger.x * width, e.tfinger.y * height}};
            }
            break;
        case SDL_KEYDOWN:
            if (!e.key.repeat && (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE ||
                                  e.key.keysym.scancode == SDL_SCANCODE_AC_BACK))
                return InputEvent{K::back, {}};
            if (!e.key.repeat && e.key.keysym.scancode == SDL_SCANCODE_F2)
                return InputEvent{K::inspector_key, {}};
            break;
        default:
            break;
    }
    return std::nullopt;
}

}  // namespace engine::sdl
