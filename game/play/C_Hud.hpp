// SPDX-License-Identifier: MIT
// The slim bar along the top of a round: the seconds left until the last wave and the mobs sent so far,
// drawn with the panel's digit sprites, left-aligned in their slots. Shown while the selected level is. Once
// no more waves come, a "last mobs" sign with the number of mobs still in play covers the seconds.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/sprite_renderer.hpp"

class C_Hud : public engine::Component {
  public:
    engine::SceneObject* mh_bar = nullptr;              // the bar with everything on it
    std::vector<engine::SpriteRenderer*> mm_spRenTime;  // digit slots, left to right
    std::vector<engine::SpriteRenderer*> mm_spRenSent;  // digit slots, left to right
    std::vector<engine::Sprite*> mm_numbers;            // element d: the digit d
    engine::SceneObject* mh_last = nullptr;             // the "last mobs" sign, over the seconds
    std::vector<engine::SpriteRenderer*> mm_spRenLast;  // digit slots on the sign, left to right

    void on_frame() override;

    // `_value` in the slots from the left, the rest empty; a value too long for the slots shows its nines.
    void f_SetNumber(std::vector<engine::SpriteRenderer*>& _slots, int32_t _value) {
        f_SetDigits(_slots, mm_numbers, _value);
    }
    static void f_SetDigits(const std::vector<engine::SpriteRenderer*>& _slots,
                            const std::vector<engine::Sprite*>& _numbers, int32_t _value);

  private:
    int32_t m_time = -1, m_sent = -1,
            m_last = -1;  // what the slots show, so unchanged numbers are not set again
};
