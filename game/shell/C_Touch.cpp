/*
 * Turns pointer presses and releases into game actions. A press on a mob or a button is handed to
 * that component; a release matters only while a mob is selected, and then only over an end gate,
 * which is passed to the selected mob.
 */
#include "game/shell/C_Touch.hpp"

#include <stdexcept>
#include <string>

#include "engine/input/input.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/render/camera.hpp"
#include "game/play/C_Mob.hpp"
#include "game/play/C_PointEnd.hpp"
#include "game/shell/C_Button.hpp"

namespace {

// A tag promises a component; an object tagged without it is a scene fault and throws with its
// path.
template <class T>
T& required(engine::SceneObject& _obj, const char* _type) {
    auto* c = _obj.get_component<T>();
    if (!c)
        throw std::runtime_error("'" + _obj.path() + "' is tagged \"" + _obj.tag() + "\" but has no " +
                                 _type);
    return *c;
}

}  // namespace

bool C_Touch::f_RayTest() {
    const engine::Camera* cam = engine::Camera::main();
    if (!cam) throw std::runtime_error("C_Touch: the scene has no main camera");
    m_ray = cam->screen_to_ray(engine::Input::pointer_position());
    auto hit = engine::Physics::raycast(m_ray, m_rayDistance);
    // On a miss m_hit still holds the previous hit, so callers must test the result before reading
    // it.
    if (!hit) return false;
    m_hit = *hit;
    return true;
}

void C_Touch::on_frame() {
    using engine::Input;
    // Tested first: a press and release within one frame count as the press alone.
    if (Input::get_pointer_down()) {
        if (!f_RayTest()) return;
        engine::SceneObject& obj = m_hit.collider->object();
        if (obj.compare_tag("m")) {
            required<C_Mob>(obj, "C_Mob").f_ClickDownMob();
        } else if (obj.compare_tag("b")) {
            C_Button& button = required<C_Button>(obj, "C_Button");
            button.start_routine("Click", button.Click());
        }
    } else if (Input::get_pointer() && C_Mob::mc_mobSel) {
        // Dragging has no effect: the selected mob waits for the release.
    } else if (Input::get_pointer_up() && C_Mob::mc_mobSel) {
        if (!f_RayTest()) return;
        engine::SceneObject& obj = m_hit.collider->object();
        if (obj.compare_tag("pe")) C_Mob::mc_mobSel->f_ClickUpPoint(required<C_PointEnd>(obj, "C_PointEnd"));
    }
}
