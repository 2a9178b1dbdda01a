// SPDX-License-Identifier: MIT
// The screen fader: raises a full-screen cover, announces the scene switch at full cover, lowers it again
// and hides itself. Its object must be active when the scene loads; it records itself and rests hidden.
#pragma once
#include "engine/core/component.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "game/shell/C_Enums.hpp"
#include "game/shell/C_Event.hpp"

class C_Fader : public engine::Component {
  public:
    using NextScena = C_Event<C_Fader, C_Enums::Scena>;

    // Alpha per second while covering and uncovering.
    static constexpr float m_speed = 3.4f;

    engine::SpriteRenderer* m_spRen = nullptr;  // the cover; only its alpha is changed

    static inline engine::SceneObject* m_objThis = nullptr;
    static inline C_Enums::Scena m_nextScena = C_Enums::Scena::menu;
    static inline bool m_isOn = false;
    static inline float m_step = 0;
    static inline NextScena E_NextScena;

    // Restarts covering from alpha 0 toward `_nextScena`, whatever the fader is doing.
    static void f_Start(C_Enums::Scena _nextScena);

    ~C_Fader() override;
    void on_create() override;
    void on_frame() override;

  private:
    void f_SetAlpha(float _alpha);
};
