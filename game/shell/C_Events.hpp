// SPDX-License-Identifier: MIT
// The static hub through which buttons and mobs reach whoever cares, without references to each other.
// A component type so it can sit on a scene object; C_Button derives from it.
#pragma once
#include <cstdint>

#include "engine/core/component.hpp"
#include "game/shell/C_Enums.hpp"
#include "game/shell/C_Event.hpp"

class C_Events : public engine::Component {
  public:
    using ButtonClick = C_Event<C_Events, C_Enums::Button>;
    using MobSelectOK = C_Event<C_Events, int32_t>;
    using MobSelectNONE = C_Event<C_Events>;
    using MusicStart = C_Event<C_Events>;

    // Handlers are made with e.g. C_Events::ButtonClick::Handler::bind<&C_View::OnButtonClick>(this).
    static inline ButtonClick E_ButtonClick;
    static inline MobSelectOK E_MobSelectOK;
    static inline MobSelectNONE E_MobSelectNONE;
    static inline MusicStart E_MusicStart;

    static void SendButtonClick(C_Enums::Button _button) { E_ButtonClick.send(_button); }
    static void SendMobSelectOK(int32_t _idMob) { E_MobSelectOK.send(_idMob); }
    static void SendMobSelectNONE() { E_MobSelectNONE.send(); }
    static void SendMusicStart() { E_MusicStart.send(); }

    C_Events() { wants_frame = false; }
};
