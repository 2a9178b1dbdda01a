/*
 * Turns a wait into an absolute deadline in the routine's promise, which the scene checks against
 * its clock each unpaused frame.
 */
#include "engine/core/routine.hpp"

#include "engine/core/scene.hpp"

namespace engine {

void WaitFrames::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = WaitKind::frames;
    Scene* s = Scene::current();
    p.wake_frame = (s ? s->clock().frame : 0) + count;
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = WaitKind::seconds;
    Scene* s = Scene::current();
    // Without a current scene, the deadline counts from time 0.
    p.wake_time = (s ? s->clock().time : 0.0) + static_cast<double>(seconds);
}

}  // namespace engine
