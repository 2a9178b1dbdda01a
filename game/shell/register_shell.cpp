// SPDX-License-Identifier: MIT
// The shell's and the audio's component types, their fields and enumerations, under the names the scene
// files use.
#include "engine/scene_io/registry.hpp"
#include "game/audio/C_Audio.hpp"
#include "game/audio/C_AudioMusic.hpp"
#include "game/play/C_Finish.hpp"
#include "game/play/C_Mobs.hpp"
#include "game/play/C_PointEnd.hpp"
#include "game/shell/C_BorderAuto.hpp"
#include "game/shell/C_Button.hpp"
#include "game/shell/C_Enums.hpp"
#include "game/shell/C_Events.hpp"
#include "game/shell/C_Fader.hpp"
#include "game/shell/C_Game.hpp"
#include "game/shell/C_Loca.hpp"
#include "game/shell/C_Locas.hpp"
#include "game/shell/C_Touch.hpp"
#include "game/shell/C_View.hpp"

// Fills the given registry with the text names for enumeration values, component types and their
// fields, binding each to a C++ enumerator, class or member pointer. The enumerations come first,
// then the components, with field calls chained onto the component they belong to. The
// update-order table refers to component types by the same names, so declare_update_order has to
// run after this function.
void register_shell_components(engine::scene_io::Registry& reg) {
    using B = C_Enums::Button;
    // The quoted word is the scene file's spelling, so the C++ enumerator can be renamed freely
    // while a changed word no longer matches existing files.
    reg.enumeration<C_Enums::Scena>("Scena", {{"menu", C_Enums::Scena::menu},
                                              {"game", C_Enums::Scena::game},
                                              {"finish", C_Enums::Scena::finish},
                                              {"none", C_Enums::Scena::none}});
    // A button value added to C_Enums also needs a pair here, or it has no name.
    reg.enumeration<B>("Button", {{"goQuit", B::goQuit},
                                  {"goBack", B::goBack},
                                  {"goQiro", B::goQiro},
                                  {"goGoogle", B::goGoogle},
                                  {"goLev_0", B::goLev_0},
                                  {"goLev_1", B::goLev_1},
                                  {"goLev_2", B::goLev_2},
                                  {"goLev_3", B::goLev_3},
                                  {"goLev_4", B::goLev_4},
                                  {"goLev_5", B::goLev_5},
                                  {"admob", B::admob},
                                  {"goMenu", B::goMenu},
                                  {"goRePlay", B::goRePlay},
                                  {"goPause", B::goPause},
                                  {"goResume", B::goResume},
                                  {"goSound", B::goSound}});
    reg.enumeration<C_Enums::MobType>("MobType", {{"mob_0", C_Enums::MobType::mob_0},
                                                  {"mob_1", C_Enums::MobType::mob_1},
                                                  {"mob_2", C_Enums::MobType::mob_2}});
    reg.enumeration<ScreenAnchor>("ScreenAnchor", {{"UpperLeft", ScreenAnchor::UpperLeft},
                                                   {"UpperCenter", ScreenAnchor::UpperCenter},
                                                   {"UpperRight", ScreenAnchor::UpperRight},
                                                   {"MiddleLeft", ScreenAnchor::MiddleLeft},
                                                   {"MiddleCenter", ScreenAnchor::MiddleCenter},
                                                   {"MiddleRight", ScreenAnchor::MiddleRight},
                                                   {"LowerLeft", ScreenAnchor::LowerLeft},
                                                   {"LowerCenter", ScreenAnchor::LowerCenter},
                                                   {"LowerRight", ScreenAnchor::LowerRight}});

    reg.component<C_Events>("C_Events");
    // Only the per-object public pointers are bound. The two level settings are static, shared by
    // the whole class, and m_subscriptions is private, so no member pointer to it can be formed
    // here.
    reg.component<C_View>("C_View")
        .field("mh_objMenu", &C_View::mh_objMenu)
        .field("mc_game", &C_View::mc_game)
        .field("mc_finish", &C_View::mc_finish);
    // The update-order table gives this name key 50 and C_View 79, so by default the fader updates
    // before the view within a frame.
    reg.component<C_Fader>("C_Fader").field("m_spRen", &C_Fader::m_spRen);
    reg.component<C_Game>("C_Game").field("mc_mobs", &C_Game::mc_mobs);
    reg.component<C_Locas>("C_Locas");
    reg.component<C_Loca>("C_Loca")
        .field("mmh_pointStart", &C_Loca::mmh_pointStart)
        .field("mmh_pointEnd", &C_Loca::mmh_pointEnd);
    // check_update_order compares against this exact spelling; under another one it would find no
    // C_Touch and report nothing, even if the press ran too late.
    reg.component<C_Touch>("C_Touch");
    reg.component<C_Button>("C_Button").field("me_button", &C_Button::me_button);
    reg.component<C_BorderAuto>("C_BorderAuto").field("me_position", &C_BorderAuto::me_position);

    reg.component<C_Audio>("C_Audio");
    reg.component<C_AudioMusic>("C_AudioMusic");
}
