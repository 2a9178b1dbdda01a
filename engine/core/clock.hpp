// Frame time and game time. Game time is the time at the start of the current frame.
#pragma once
#include <cstdint>

namespace engine {

class Time {
public:
    static float delta();       // frame time of this frame, seconds
    static float time();        // game time at the start of this frame, seconds
    static double time_d();     // the same in double precision
    static uint64_t frame();    // frames counted from 1; 0 before the first frame
};

// Owned by the runtime; the backends advance it.
struct Clock {
    double time = 0;
    float delta = 0;
    uint64_t frame = 0;
    // Starts frame `frame + 1` with the given frame time; game time becomes the sum of earlier frame times.
    void advance(float dt);
};

}  // namespace engine
