// SPDX-License-Identifier: MIT
// The scene controller: starts the game, turns button taps into actions and shows the menu or the game
// when the fader reaches full cover.
#pragma once
#include <cstdint>
#include <optional>

#include "engine/core/component.hpp"
#include "engine/core/connection.hpp"
#include "engine/core/scene_object.hpp"
#include "game/shell/C_Enums.hpp"

class C_Game;
class C_Finish;

class C_View : public engine::Component {
  public:
    engine::SceneObject* mh_objMenu = nullptr;  // active exactly while the menu is shown
    C_Game* mc_game = nullptr;
    C_Finish* mc_finish = nullptr;

    ~C_View() override;

    // Runs after every component of the scene was created, so the fader has recorded itself.
    void on_start() override;
    // The Back key outside the menu acts as the menu button.
    void on_frame() override;

    // A level to start at once, as its menu button would (`--level K` of a run without the bot).
    static inline std::optional<int32_t> m_startLevel;
    // The level the run asks for (`--level K`, with the bot or not): start-up stops at a scene without it.
    static inline std::optional<int32_t> m_levelAsked;

    void f_InitAll();
    void OnButtonClick(C_Enums::Button _button);
    void OnNextScena(C_Enums::Scena _scenaNext);

  private:
    engine::Connections m_subscriptions;
};
