/*
 * Mixes a source's pointer with the real input, frame by frame.
 */
#include "engine/input/scripted_pointer.hpp"

namespace engine {

InputState ScriptedPointer::frame(const InputState& real, InputSource& source, uint64_t frame, double t) {
    InputState s = carried_;
    s.pointer_down = false;
    s.pointer_up = false;
    s.escape_down = false;
    source.before_frame(frame, t, s);
    // Kept before the real input comes in, so the mouse never moves the source's own pointer.
    carried_ = s;
    const bool escape = s.escape_down || real.escape_down;
    if (!(s.pointer_held || s.pointer_down || s.pointer_up)) s = real;
    s.escape_down = escape;
    s.inspector_key_down = real.inspector_key_down;  // a key of the window's only
    return s;
}

}  // namespace engine
