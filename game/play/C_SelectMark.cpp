#include "game/play/C_SelectMark.hpp"

#include "engine/core/transform.hpp"
#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "game/play/C_Mob.hpp"
#include "game/play/C_Mobs.hpp"
#include "game/play/C_Pause.hpp"

namespace {
void show(engine::SceneObject* _obj, bool _on) {
    if (_obj) _obj->set_active(_on);
}
}  // namespace

void C_SelectMark::on_frame() {
    const engine::Camera* cam = engine::Camera::main();
    const C_Mob* sel = C_Mob::mc_mobSel;
    const bool waiting = cam && sel && sel->mh_trans && sel->f_isWaitMoving() && C_Mobs::f_isRoundShown();
    if (!waiting) {
        m_dragMob = nullptr;
        show(mh_mark, false);
        show(mh_ghost, false);
        return;
    }
    const engine::Vec3 at = sel->mh_trans->position();
    if (mh_mark) {
        const engine::Vec3 z = mh_mark->transform().position();
        mh_mark->transform().set_position({at.x, at.y - m_markDrop, z.z});
        show(mh_mark, true);
    }

    using engine::Input;
    // Under the pause panel the round stands still and its dim takes the presses: a press there starts no
    // drag, and the ghost, drawn over the panel, waits; a drag from before the pause goes on after it.
    if (C_Pause::m_paused) {
        if (Input::get_pointer_down() || !Input::get_pointer() || Input::get_pointer_up())
            m_dragMob = nullptr;
        show(mh_ghost, false);
        return;
    }
    const engine::Vec3 finger =
        cam->screen_to_world({Input::pointer_position().x, Input::pointer_position().y, 0});
    if (Input::get_pointer_down()) {
        // This frame's press has already been handled: on the mob, it has just selected it.
        m_dragMob = engine::distance({finger.x, finger.y, 0}, {at.x, at.y, 0}) < m_grabRadius ? sel : nullptr;
        m_dragFrom = finger;
    }
    if (!Input::get_pointer() || Input::get_pointer_up()) m_dragMob = nullptr;
    const bool dragging = m_dragMob == sel && engine::distance(finger, m_dragFrom) > m_dragStart;
    if (dragging && mh_ghost) {
        if (mh_ghostSpRen && sel->mh_spRenIcon && mh_ghostSpRen->sprite() != sel->mh_spRenIcon->sprite())
            mh_ghostSpRen->set_sprite(sel->mh_spRenIcon->sprite());
        const engine::Vec3 z = mh_ghost->transform().position();
        mh_ghost->transform().set_position({finger.x, finger.y, z.z});
    }
    show(mh_ghost, dragging);
}
