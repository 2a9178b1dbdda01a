// SPDX-License-Identifier: MIT
// Frame time and game time. Game time is the time at the start of the current frame; it stands still while
// the app is paused (engine/core/app_pause.hpp). Run time goes on through pauses: every frame time summed.
#pragma once
#include <cstdint>

namespace engine {

class Time {
  public:
    static float delta();      // frame time of this frame, seconds
    static float time();       // game time at the start of this frame, seconds
    static double time_d();    // the same in double precision
    static double run_time();  // run time at the start of this frame, seconds
    static uint64_t frame();   // frames counted from 1 (paused frames too); 0 before the first frame
};

// Owned by the runtime; the backends advance it.
struct Clock {
    double time = 0;
    float delta = 0;  // 0 in a frame in which the app is paused
    uint64_t frame = 0;
    double run_time = 0;
    float run_delta = 0;
    // Starts frame `frame + 1` with the given frame time; game time becomes the sum of earlier frame times
    // of frames that ran, run time the sum of all of them.
    void advance(float dt);
};

}  // namespace engine
