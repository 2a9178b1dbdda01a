// SPDX-License-Identifier: MIT
// The registry of all levels: found once by the tag "l", indexed by the number in their names.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "game/shell/C_Loca.hpp"

class C_Locas : public engine::Component {
  public:
    static inline std::vector<C_Loca*> mm_locas;
    static inline int32_t m_locaSel = 0;  // kept across scene switches

    // Builds mm_locas and hides every level. A level named with anything but 0 ... n-1 (n levels found),
    // a duplicate number or a level without C_Loca is a fault of the scene data: throws at it.
    static void f_Init();
    static void f_Show();
    static void f_Hide();
    static C_Loca* f_GetLocaActive();
    // Hides the selected level, then selects `_indexLocaSel` without showing it; throws, changing nothing,
    // when there is no such level.
    static void f_SetLocaActive(int32_t _indexLocaSel);

    C_Locas() { wants_frame = false; }
};
