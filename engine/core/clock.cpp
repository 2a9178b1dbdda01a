#include "engine/core/clock.hpp"

#include "engine/core/scene.hpp"

namespace engine {

void Clock::advance(float dt) {
    // Game time is taken at the start of a frame: the sum of the frame times before it, kept in double so
    // that long runs do not drift.
    time += delta;
    run_time += run_delta;
    delta = dt;
    run_delta = dt;
    ++frame;
}

float Time::delta() {
    Scene* s = Scene::current();
    return s ? s->clock().delta : 0.0f;
}
float Time::time() {
    return static_cast<float>(time_d());
}
double Time::time_d() {
    Scene* s = Scene::current();
    return s ? s->clock().time : 0.0;
}
double Time::run_time() {
    Scene* s = Scene::current();
    return s ? s->clock().run_time : 0.0;
}
uint64_t Time::frame() {
    Scene* s = Scene::current();
    return s ? s->clock().frame : 0;
}

}  // namespace engine
