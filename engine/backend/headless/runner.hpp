// SPDX-License-Identifier: MIT
// The headless frame loop: a fixed frame time, input from any number of sources, no window.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/app/runtime.hpp"
#include "engine/input/input_source.hpp"

namespace engine {

// Whether time `now` (a sum of float frame times) has reached `target` seconds as written by a person:
// float(0.7) * 3 is 2.0999999, and a script's "2.1" means that frame. The slack grows with the time, as the
// rounding of the sum does, and stays far below any frame time.
inline bool time_reached(double now, double target) {
    return now + 1e-6 * (target > 1 ? target : 1) >= target;
}

class HeadlessRunner {
  public:
    HeadlessRunner(Runtime& runtime, float dt) : runtime_(runtime), dt_(dt) {}

    // Sources are asked in the order added; later ones see (and may override) what earlier ones set.
    void add_source(InputSource* source) { sources_.push_back(source); }

    // Runs one frame. Draws only when `draw` is set and the runtime has a render backend.
    void step(bool draw = false);

    uint64_t frames() const { return frames_; }
    // Run time at the start of the next frame: game time until a pause holds game time back. Scripts,
    // --seconds and --at count on it, so that a script can act while a full-screen ad is up.
    double next_time() const { return next_time_; }
    float dt() const { return dt_; }

  private:
    Runtime& runtime_;
    float dt_;
    std::vector<InputSource*> sources_;
    InputState state_{};
    uint64_t frames_ = 0;
    double next_time_ = 0;
};

}  // namespace engine
