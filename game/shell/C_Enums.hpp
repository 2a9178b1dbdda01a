// SPDX-License-Identifier: MIT
// The game's shared vocabulary: which scene the fader switches to, which in-game button was tapped, and
// the mob kinds. The values are stored in the scene file by name or number, so they must not be renumbered.
#pragma once
#include <cstdint>

class C_Enums {
  public:
    enum class Scena : int32_t {
        menu = 0,
        game = 1,
        finish = 2,  // never requested; a switch to it only hides the finish panel
        none = 3,
    };

    enum class Button : int32_t {
        goQuit = 0,
        goBack = 1,
        goQiro = 2,
        goGoogle = 3,
        goLev_0 = 4,
        goLev_1 = 5,
        goLev_2 = 6,
        goLev_3 = 7,
        goLev_4 = 8,
        goLev_5 = 9,
        admob = 10,  // the controller does nothing for it
        goMenu = 11,
        goRePlay = 12,
        goPause = 13,   // the round's pause button: opens the pause panel
        goResume = 14,  // the pause panel: back to the round
        goSound = 15,   // the pause panel: sound on or off
    };

    enum class MobType : int32_t {
        mob_0 = 0,
        mob_1 = 1,
        mob_2 = 2,
    };
};
