#include "engine/backend/headless/runner.hpp"

namespace engine {

void HeadlessRunner::step(bool draw) {
    // Held and position carry over between frames; the edges belong to one frame.
    state_.pointer_down = false;
    state_.pointer_up = false;
    state_.escape_down = false;
    uint64_t frame = frames_ + 1;
    for (InputSource* s : sources_) s->before_frame(frame, next_time_, state_);
    runtime_.frame(dt_, state_, draw);
    frames_ = frame;
    const Clock& c = runtime_.scene().clock();
    next_time_ = c.run_time + static_cast<double>(c.run_delta);
}

}  // namespace engine
