// SPDX-License-Identifier: MIT
// Shows which mob is selected: a ring under it while it waits, and, while the player drags from it, a ghost
// of the mob under the finger. Runs after the pointer input in the frame, so it sees this frame's selection.
#pragma once
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/sprite_renderer.hpp"

class C_Mob;

class C_SelectMark : public engine::Component {
  public:
    static constexpr float m_grabRadius = 0.6f;  // a press this close to the selected mob starts a drag
    static constexpr float m_dragStart = 0.25f;  // the ghost shows once the finger has moved this far
    static constexpr float m_markDrop = 0.17f;   // the ring sits at the mob's feet

    engine::SceneObject* mh_mark = nullptr;
    engine::SceneObject* mh_ghost = nullptr;
    engine::SpriteRenderer* mh_ghostSpRen = nullptr;

    void on_frame() override;

  private:
    const C_Mob* m_dragMob = nullptr;  // the mob the held pointer was pressed on
    engine::Vec3 m_dragFrom{};
};
