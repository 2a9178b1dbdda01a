// SPDX-License-Identifier: MIT
// The game root: shows and hides the selected level together with the mob pool.
#pragma once
#include "engine/core/component.hpp"

class C_Mobs;

class C_Game : public engine::Component {
  public:
    C_Mobs* mc_mobs = nullptr;

    C_Game() { wants_frame = false; }

    void f_Show();
    void f_Hide();
    void f_Init() {}
};
