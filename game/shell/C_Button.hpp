// SPDX-License-Identifier: MIT
// An in-game button: a short press animation, then its value goes out through the hub.
#pragma once
#include <cstdint>

#include "engine/core/routine.hpp"
#include "game/shell/C_Enums.hpp"
#include "game/shell/C_Events.hpp"

class C_Button : public C_Events {
  public:
    // How long the pressed scale shows before the click is raised.
    static constexpr float m_pressTime = 0.13f;
    static constexpr float m_pressScale = 0.95f;

    C_Enums::Button me_button = C_Enums::Button::goQuit;

    // Started by name ("Click") on each press; a release is not needed.
    engine::Routine Click();

    // A press cut short because the button was hidden (a scene switch at full cover) raises no click: the
    // switch has already decided what is shown. The button goes back to its rest scale at once, so it is
    // never shown pressed.
    void on_disable() override;

  private:
    int32_t m_pressing = 0;  // Click runs between their press and their click
};
