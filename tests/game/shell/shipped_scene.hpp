// SPDX-License-Identifier: MIT
// The shipped main scene in a test harness: every component kind registered (the scene's controller clones
// the ad templates), the scene loaded from assets/, and the statics its components fill cleared again
// afterwards, so that the next test of the same program starts from nothing.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "ads/facade/QiroManager.hpp"
#include "ads/register_ads.hpp"
#include "engine/app/resources.hpp"
#include "engine/scene_io/loader.hpp"
#include "engine/scene_io/registry.hpp"
#include "game/audio/C_Audio.hpp"
#include "game/play/C_Mob.hpp"
#include "game/register_game.hpp"
#include "game/shell/C_Locas.hpp"
#include "sdk/java/support_library.hpp"
#include "sdk/mobile_ads/mobile_ads.hpp"
#include "tests/game/shell/shell_harness.hpp"

namespace shell_test {

inline const std::string kShippedSource = MOBGATES_SOURCE_DIR;

inline void register_shipped_components() {
    auto& reg = engine::scene_io::Registry::global();
    engine::scene_io::register_engine_components(reg);
    register_game_components(reg);
    register_ads_components(reg);
    sdk::java::register_support_library();
}

inline ::testing::AssertionResult load_shipped_scene(Harness& h) {
    register_shipped_components();
    engine::Resources::clear();
    engine::Resources::set_root(kShippedSource + "/assets");
    C_Locas::m_locaSel = 0;
    auto result = engine::scene_io::load_scene(h.scene, kShippedSource + "/assets/scenes/main.json");
    if (!result) return ::testing::AssertionFailure() << result.error->to_string();
    return ::testing::AssertionSuccess();
}

inline void clear_shipped_scene() {
    C_Locas::mm_locas.clear();
    C_Audio::au_sound = nullptr;
    C_Mob::mc_mobSel = nullptr;      // a mob of the scene that goes
    QiroManager::reset_for_tests();  // its objects go with the scene
    engine::Resources::clear();
}

// Back, then `frames` frames in which the player closes the interstitial that leaving asks for (the game is
// paused while it is up).
inline void leave_round(Harness& h, int frames) {
    engine::InputState back;
    back.escape_down = true;
    h.frame(back);
    for (int i = 0; i < frames; ++i) {
        if (sdk::mobile_ads::Screen::fullscreen()) sdk::mobile_ads::Screen::close_fullscreen();
        h.frame();
    }
}

}  // namespace shell_test
