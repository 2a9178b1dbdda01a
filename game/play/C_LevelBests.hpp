// SPDX-License-Identifier: MIT
// Each level's best result on its menu button: a badge with the number, hidden while the level has none.
// Redrawn when the menu shows the first time and after every round that raised a best.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/sprite_renderer.hpp"

class C_LevelBests : public engine::Component {
  public:
    static constexpr size_t m_slotsPerLevel = 2;
    std::vector<engine::SceneObject*> mmh_badge;          // element k: the badge on level k's button
    std::vector<engine::SpriteRenderer*> mm_spRenDigits;  // two slots a level, level k's at 2k and 2k + 1
    std::vector<engine::Sprite*> mm_numbers;              // element d: the digit d

    void on_frame() override;
    // Reads every level's best from the prefs and draws it.
    void f_Redraw();

  private:
    bool m_drawn = false;
    uint32_t m_seen = 0;  // C_Finish::m_bestsChanged when last drawn
};
