// SPDX-License-Identifier: MIT
// The pause button in the top corner of a round and the small panel it opens: resume, menu (the same as the
// Back key: an interstitial, then the menu) and sound on or off. While the panel is open the round stands
// still: mobs do not move, the clock to the last wave does not run, no hint shows, and a full-screen blocker
// under the panel's buttons takes every tap meant for the round.
#pragma once
#include "engine/core/component.hpp"
#include "engine/core/connection.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "game/shell/C_Enums.hpp"

class C_Finish;

class C_Pause : public engine::Component {
  public:
    engine::SceneObject* mh_button = nullptr;  // the pause button (or what holds it), shown during a round
    engine::SceneObject* mh_panel = nullptr;   // the panel with its blocker, active exactly while paused
    engine::SpriteRenderer* mh_soundSpRen = nullptr;  // the sound button's picture
    engine::Sprite* mp_soundOn = nullptr;
    engine::Sprite* mp_soundOff = nullptr;
    C_Finish* mc_finish = nullptr;  // no pause over the finish panel

    static inline bool m_paused = false;  // the round stands still

    ~C_Pause() override;
    void on_start() override;
    void on_frame() override;

    void OnButtonClick(C_Enums::Button _button);
    void OnNextScena(C_Enums::Scena _scena);
    void f_Open();
    void f_Close();

  private:
    void f_ShowSoundState();
    bool f_isFinishOpen() const;
    // The button clicks and scene switches, for as long as the pause lasts.
    engine::Connections m_subscriptions;
};
