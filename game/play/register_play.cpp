/*
 * Makes the round's components loadable from a scene and hooks the game into the engine's run. One
 * function ties registered names to C++ types and members; the other fills the extension hooks for
 * the level option, the autoplay bot, its summary and the scene check. The level option travels
 * through two C_View statics: they are set before the load and read in C_View::on_start. The bots
 * are handed their settings as constructor arguments, except for the hint option, which is a
 * static of C_Autoplay.
 */
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "engine/app/extensions.hpp"
#include "engine/scene_io/registry.hpp"
#include "game/autoplay/autoplay.hpp"
#include "game/autoplay/autoplay_rounds.hpp"
#include "game/check/check_scene.hpp"
#include "game/play/CE_Path.hpp"
#include "game/play/CE_PathPoint.hpp"
#include "game/play/C_Finger.hpp"
#include "game/play/C_Finish.hpp"
#include "game/play/C_GateFx.hpp"
#include "game/play/C_Hud.hpp"
#include "game/play/C_LevelBests.hpp"
#include "game/play/C_Mob.hpp"
#include "game/play/C_Mobs.hpp"
#include "game/play/C_Pause.hpp"
#include "game/play/C_PointEnd.hpp"
#include "game/play/C_SelectMark.hpp"
#include "game/shell/C_View.hpp"

// The strings are the names the registry knows and are independent of the C++ identifiers:
// renaming a member leaves its registered name as it was until the string is changed too.
void register_play_components(engine::scene_io::Registry& reg) {
    reg.data<CE_PathPoint>("CE_PathPoint")
        .field("m_point", &CE_PathPoint::m_point)
        .field("m_forward", &CE_PathPoint::m_forward);
    reg.data<CE_Path>("CE_Path").field("mm_pathPoint", &CE_Path::mm_pathPoint);
    // m_indexPos, m_idMob and m_isOpacity are not registered: they are run-time state, and a new
    // gate begins with each at 0, so with no pulse running.
    reg.component<C_PointEnd>("C_PointEnd")
        .field("mh_spRen", &C_PointEnd::mh_spRen)
        .field("mh_spRenOpacity", &C_PointEnd::mh_spRenOpacity)
        .field("mm_path", &C_PointEnd::mm_path);
    reg.component<C_Mob>("C_Mob")
        .field("mh_trans", &C_Mob::mh_trans)
        .field("mh_boxCollider", &C_Mob::mh_boxCollider)
        .field("mh_spRenIcon", &C_Mob::mh_spRenIcon)
        .field("mm_animeV", &C_Mob::mm_animeV)
        .field("mm_animeH", &C_Mob::mm_animeH);
    reg.component<C_Mobs>("C_Mobs")
        .field("mc_finish", &C_Mobs::mc_finish)
        .field("mc_finder", &C_Mobs::mc_finder);
    reg.component<C_Finish>("C_Finish")
        .field("mac_show", &C_Finish::mac_show)
        .field("mh_objFinish", &C_Finish::mh_objFinish)
        .field("mh_transFinish_bg", &C_Finish::mh_transFinish_bg)
        .field("mm_spRenBest", &C_Finish::mm_spRenBest)
        .field("mm_spRenCur", &C_Finish::mm_spRenCur)
        .field("mm_numbers", &C_Finish::mm_numbers)
        .field("mh_newBest", &C_Finish::mh_newBest);
    reg.component<C_Pause>("C_Pause")
        .field("mh_button", &C_Pause::mh_button)
        .field("mh_panel", &C_Pause::mh_panel)
        .field("mh_soundSpRen", &C_Pause::mh_soundSpRen)
        .field("mp_soundOn", &C_Pause::mp_soundOn)
        .field("mp_soundOff", &C_Pause::mp_soundOff)
        .field("mc_finish", &C_Pause::mc_finish);
    reg.component<C_LevelBests>("C_LevelBests")
        .field("mmh_badge", &C_LevelBests::mmh_badge)
        .field("mm_spRenDigits", &C_LevelBests::mm_spRenDigits)
        .field("mm_numbers", &C_LevelBests::mm_numbers);
    // Each of the three may stay null: on_frame checks them before use, so a scene without a ring
    // or a ghost simply shows none.
    reg.component<C_SelectMark>("C_SelectMark")
        .field("mh_mark", &C_SelectMark::mh_mark)
        .field("mh_ghost", &C_SelectMark::mh_ghost)
        .field("mh_ghostSpRen", &C_SelectMark::mh_ghostSpRen);
    reg.component<C_GateFx>("C_GateFx")
        .field("mmh_flash", &C_GateFx::mmh_flash)
        .field("mmh_burst", &C_GateFx::mmh_burst);
    reg.component<C_Hud>("C_Hud")
        .field("mh_bar", &C_Hud::mh_bar)
        .field("mm_spRenTime", &C_Hud::mm_spRenTime)
        .field("mm_spRenSent", &C_Hud::mm_spRenSent)
        .field("mm_numbers", &C_Hud::mm_numbers)
        .field("mh_last", &C_Hud::mh_last)
        .field("mm_spRenLast", &C_Hud::mm_spRenLast);
    reg.component<C_Finger>("C_Finger")
        .field("mac_show", &C_Finger::mac_show)
        .field("mac_moving", &C_Finger::mac_moving)
        .field("mac_hide", &C_Finger::mac_hide)
        .field("mh_finderObj", &C_Finger::mh_finderObj)
        .field("mh_finderTrans", &C_Finger::mh_finderTrans)
        .field("mh_finderSpren", &C_Finger::mh_finderSpren);
}

void install_play_extensions(engine::Extensions& ext) {
    // --level without the bot starts that level from the menu as its button would; the bot taps it itself.
    ext.before_load.push_back([](const engine::RunSetup& setup) -> std::string {
        // Both are statics and outlive a run, so a level asked for earlier in this process would
        // otherwise be demanded or started again.
        C_View::m_startLevel.reset();
        C_View::m_levelAsked.reset();
        // Set with or without the bot: C_View::on_start ends the run with an error when the number
        // is outside the scene's levels.
        if (setup.options.level) C_View::m_levelAsked = static_cast<int32_t>(*setup.options.level);
        // For level 2, on_start raises button 4 + 2 = 6, which is goLev_2. Only 0 ... 5 have such
        // a button.
        if (!setup.options.autoplay && setup.options.level) C_View::m_startLevel = *setup.options.level;
        return {};
    });
    // A scene a test loads by itself later in the same process asks for no level.
    ext.after_run.push_back([] { C_View::m_levelAsked.reset(); });
    ext.make_autoplay = [](const engine::RunOptions& opt) -> std::unique_ptr<engine::InputSource> {
        std::optional<int32_t> level;
        if (opt.level) level = static_cast<int32_t>(*opt.level);
        // Set before the choice of bot below, so the option is stored whichever one is created.
        C_Autoplay::m_followHints = opt.autoplay_hints;
        if (opt.rounds > 1) {
            // A seed of 0 counts as given; only an absent one is replaced by a random draw.
            const uint64_t seed = opt.seed ? *opt.seed : std::random_device{}();
            return std::make_unique<C_AutoplayRounds>(opt.autoplay_delay, level, opt.rounds, seed,
                                                      [](const std::string& line) {
                                                          std::fputs((line + "\n").c_str(), stdout);
                                                          // Flushed line by line, because stdout may be fully
                                                          // buffered when it goes to a pipe or a file.
                                                          std::fflush(stdout);
                                                      });
        }
        return std::make_unique<C_Autoplay>(opt.autoplay_delay, level);
    };
    ext.autoplay_summary = [](uint64_t frames, double wall_ms) {
        // While m_current is set, its own closing text is the summary, and the frame count and
        // wall time go unused.
        if (C_AutoplayRounds::m_current) return C_AutoplayRounds::m_current->f_Closing();
        return autoplay_summary_line(C_Autoplay::m_summaryLevel, frames, wall_ms);
    };
    ext.scene_checks.push_back({"game", is_play_scene, check_play_scene});
}
