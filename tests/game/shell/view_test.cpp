/*
 * Drives the shell flow from tap to level: a button click reaches the view, the fader covers the
 * screen, and the scene changes at full cover before the cover falls again. The fixture builds a
 * fresh scene for each test, and the tests step it frame by frame, reading the result from active
 * flags, the trace of sounds and the recorded switches. Level selection, the sound source and the
 * event lists are static, so they are shared between tests and have to be reset around each one.
 * Two derived fixtures rebuild the scene with too few levels or with a wrongly named one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "ads/facade/QiroManager.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "game/audio/C_Audio.hpp"
#include "game/play/C_Finish.hpp"
#include "game/play/C_Mobs.hpp"
#include "game/shell/C_Button.hpp"
#include "game/shell/C_Events.hpp"
#include "game/shell/C_Fader.hpp"
#include "game/shell/C_Game.hpp"
#include "game/shell/C_Locas.hpp"
#include "game/shell/C_Touch.hpp"
#include "game/shell/C_View.hpp"
#include "tests/game/shell/shell_harness.hpp"

namespace {

using Button = C_Enums::Button;
using Scena = C_Enums::Scena;
using engine::LogLevel;

// The whole flow on a small scene: menu with two buttons, six empty levels created out of order, a mob pool
// without mobs, the finish panel, the fader and the sound source.
class ViewTest : public ::testing::Test {
  protected:
    void SetUp() override { build({"3", "0", "5", "1", "4", "2"}); }
    // These statics outlive the fixture. Left as they are, the next test would start with pointers
    // into this test's scene and with its selected level.
    void TearDown() override {
        C_Locas::mm_locas.clear();
        C_Locas::m_locaSel = 0;
        C_Audio::au_sound = nullptr;
        C_Audio::mmp_clip = {};
        QiroManager::reset_for_tests();
    }

    // Each name becomes both the scene object's name and its key in `levels`. The statics are
    // cleared before the scene exists, so whatever they hold afterwards was put there by the
    // start-up itself; the bad-level test depends on that for `au_sound`.
    void build(const std::vector<std::string>& level_names) {
        C_Locas::m_locaSel = 0;
        C_Audio::au_sound = nullptr;
        h.build([&] {
            h.make_camera();

            menu = h.make("Menu");
            for (auto [name, b, y] : {std::tuple{"goLev_3", Button::goLev_3, 2.0f},
                                      std::tuple{"goQuit", Button::goQuit, -2.0f}}) {
                auto* o = h.make(name, menu, "b");
                o->transform().set_local_position({0, y, 0});
                // With a height of 1.2 the button at y = 2 spans 1.4 to 2.6 and the one at y = -2
                // spans -2.6 to -1.4, so a press at the centre of one cannot hit the other.
                o->add_component<engine::BoxCollider>()->size = {3, 1.2f, 1};
                o->add_component<C_Button>()->me_button = b;
            }

            auto* game_obj = h.make("Game");
            game = game_obj->add_component<C_Game>();
            auto* levels_obj = h.make("Levels", game_obj);
            for (auto& n : level_names) {
                auto* l = h.make(n, levels_obj, "l");
                l->add_component<C_Loca>();
                levels[n] = l;
            }
            auto* mobs_obj = h.make("Mobs", game_obj);
            mobs = mobs_obj->add_component<C_Mobs>();
            // The references between the components are filled in by hand here, and all of them
            // have to be in place before the start frame below runs.
            game->mc_mobs = mobs;
            auto* finish_obj = h.make("Finish", game_obj);
            finish = finish_obj->add_component<C_Finish>();
            panel = h.make("Panel", finish_obj);
            panel->set_active(false);
            finish->mh_objFinish = panel;
            finish->mh_transFinish_bg = &h.make("bg", panel)->transform();
            mobs->mc_finish = finish;

            auto* cover = h.make("Fader");
            auto* ren = cover->add_component<engine::SpriteRenderer>();
            cover->add_component<C_Fader>()->m_spRen = ren;
            fader = cover;

            auto* au = h.make("au_sound");
            au->add_component<engine::AudioSource>();
            au->add_component<C_Audio>();

            auto* sys = h.make("System");
            view = sys->add_component<C_View>();
            view->mh_objMenu = menu;
            view->mc_game = game;
            view->mc_finish = finish;
            sys->add_component<C_Touch>();
        });
        menu->set_active(false);  // the controller shows it at start
        h.frame();                // the start step of the load
    }

    // Ask only for levels that were built: `operator[]` adds a null entry for an unknown name, and
    // `any_level_shown` would then dereference it.
    engine::SceneObject* level(int k) { return levels[std::to_string(k)]; }
    bool any_level_shown() {
        return std::any_of(levels.begin(), levels.end(), [](auto& kv) { return kv.second->active_self(); });
    }
    // Holds the sounds since the trace was last cleared, so a test that wants only its own sounds
    // clears `trace.events` first.
    std::vector<std::string> sounds() const { return shell_test::one_shots(trace); }

    // Frames until the fader announces a switch; returns how many it took (0: none within `limit`).
    int frames_to_switch(int limit = 60) {
        // Compares with the count on entry, so switches recorded earlier do not matter. It sees a
        // switch only while `recorder()` is subscribed; without that it runs to the limit and
        // returns 0.
        const size_t before = switches.size();
        for (int i = 1; i <= limit; ++i) {
            h.frame();
            if (switches.size() > before) return i;
        }
        return 0;
    }
    void OnNextScena(Scena s) { switches.push_back(s); }
    // Binds the same object and method on every call, so the handler built for `unsubscribe`
    // matches the one given to `subscribe`. The handler refers to this fixture and must be taken
    // out before the test ends.
    C_Fader::NextScena::Handler recorder() {
        return C_Fader::NextScena::Handler::bind<&ViewTest::OnNextScena>(this);
    }

    // Brings the game scene up on level k and lets the cover fall.
    void enter_level(int k) {
        // Relies on the level buttons having consecutive values from `goLev_0`, so k = 2 gives
        // `goLev_2`.
        C_Events::SendButtonClick(static_cast<Button>(static_cast<int>(Button::goLev_0) + k));
        // Covering takes 18 frames and uncovering another 18, so 40 frames see the whole fade
        // through with a few to spare.
        h.frames(40);
        ASSERT_FALSE(menu->active_self());
        ASSERT_TRUE(level(k)->active_self());
        ASSERT_FALSE(fader->active_self());
    }

    shell_test::SilentAssets assets{shell_test::kSoundTable};
    shell_test::TraceLines trace;
    shell_test::LogLines log;
    // Declared after the assets, trace and log, so it is destroyed before them and they are still
    // there while the scene goes down.
    shell_test::Harness h;
    engine::SceneObject* menu = nullptr;
    engine::SceneObject* panel = nullptr;
    engine::SceneObject* fader = nullptr;
    std::map<std::string, engine::SceneObject*> levels;
    C_View* view = nullptr;
    C_Game* game = nullptr;
    C_Mobs* mobs = nullptr;
    C_Finish* finish = nullptr;
    std::vector<Scena> switches;
};

TEST_F(ViewTest, StartUpShowsTheMenuAndSetsUpLevelsSoundsAndTheAdService) {
    EXPECT_TRUE(menu->active_self());
    EXPECT_FALSE(any_level_shown());
    EXPECT_FALSE(fader->active_self());
    ASSERT_EQ(C_Locas::mm_locas.size(), 6u);
    // The levels were created as 3, 0, 5, 1, 4, 2, so this holds only if the registry orders them
    // by name and not by creation.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(C_Locas::mm_locas[k]->object().name(), std::to_string(k));
    EXPECT_NE(C_Audio::au_sound, nullptr);
    EXPECT_FALSE(log.has(LogLevel::error, "Exception in"));  // no step of the start-up failed
}

TEST_F(ViewTest, ALevelButtonTappedSwitchesToThatLevelAtFullCover) {
    C_Fader::E_NextScena.subscribe(recorder());
    // One frame with the button held; the frames that follow carry no input and so act as the
    // release. The shrunken scale shows that the press was taken, before any click is sent.
    h.frame(shell_test::Harness::press(h.scene.find("goLev_3")->transform().position()));
    EXPECT_EQ(h.scene.find("goLev_3")->transform().local_scale().x, 0.95f);

    // The click comes some frames after the release. The bound turns a click that never comes into
    // a failed expectation instead of an endless loop.
    int frames = 0;
    while (sounds().empty() && ++frames < 30) h.frame();
    EXPECT_EQ(sounds(), (std::vector<std::string>{"Audio/1_goGame"}));
    EXPECT_EQ(C_Locas::m_locaSel, 3);
    EXPECT_TRUE(fader->active_self());
    // The sound and the selection come with the click, but the level itself waits for full cover,
    // so the player never sees the change.
    EXPECT_FALSE(any_level_shown());

    EXPECT_EQ(frames_to_switch(), 18);
    EXPECT_EQ(switches.back(), Scena::game);
    EXPECT_FALSE(menu->active_self());
    EXPECT_TRUE(level(3)->active_self());
    EXPECT_FALSE(panel->active_self());
    h.frames(18);
    EXPECT_FALSE(fader->active_self());
    C_Fader::E_NextScena.unsubscribe(recorder());
}

TEST_F(ViewTest, ASecondLevelTappedDuringTheFadeWinsAndTheFirstNeverShows) {
    C_Fader::E_NextScena.subscribe(recorder());
    C_Events::SendButtonClick(Button::goLev_3);
    h.frames(10);
    C_Events::SendButtonClick(Button::goLev_1);
    EXPECT_EQ(C_Locas::m_locaSel, 1);
    // The second tap starts the fade over. Were the 10 frames already run still counted, the
    // switch would come after 8 more and not after 18.
    EXPECT_EQ(C_Fader::m_step, 0.0f);
    EXPECT_EQ(frames_to_switch(), 18);
    EXPECT_EQ(switches.size(), 1u);
    EXPECT_TRUE(level(1)->active_self());
    EXPECT_FALSE(level(3)->active_self());
    EXPECT_EQ(sounds(), (std::vector<std::string>{"Audio/1_goGame", "Audio/1_goGame"}));
    C_Fader::E_NextScena.unsubscribe(recorder());
}

TEST_F(ViewTest, TheBackKeyDoesNothingInTheMenuAndActsAsTheMenuButtonElsewhere) {
    engine::InputState back;
    back.escape_down = true;
    h.frame(back);
    // Longer than the 18 frames to full cover, so a fade started by mistake would have shown
    // itself by now.
    h.frames(30);
    EXPECT_TRUE(sounds().empty());
    EXPECT_FALSE(fader->active_self());
    EXPECT_TRUE(menu->active_self());

    enter_level(2);
    panel->set_active(true);  // the round has closed; the panel is over the game
    log.lines.clear();
    h.frame(back);
    // Looks at the last sound only, because entering the level has already left its own sound in
    // the trace.
    EXPECT_EQ(sounds().back(), "Audio/0_but");
    EXPECT_TRUE(fader->active_self());
    // The frame with the key press does not count towards the cover: after 17 more the level is
    // still up, and the 18th switches.
    h.frames(17);
    EXPECT_TRUE(level(2)->active_self());
    h.frame();
    EXPECT_TRUE(menu->active_self());
    EXPECT_FALSE(any_level_shown());
    EXPECT_FALSE(panel->active_self());
}

TEST_F(ViewTest, ReplayShowsTheGameAgainWithoutHidingItFirst) {
    enter_level(4);
    // Any value other than 0 will do; it makes the reset by the new round visible.
    C_Finish::m_countMobsEnd = 7;
    panel->set_active(true);
    // From here on the trace holds only what the replay does, so an "active" event for level 4
    // below means it was switched off or on along the way. The final state alone could not show
    // that.
    trace.events.clear();
    C_Events::SendButtonClick(Button::goRePlay);
    EXPECT_EQ(sounds(), (std::vector<std::string>{"Audio/0_but"}));
    h.frames(18);
    EXPECT_FALSE(panel->active_self());
    EXPECT_TRUE(level(4)->active_self());
    EXPECT_EQ(C_Locas::m_locaSel, 4);
    EXPECT_EQ(C_Finish::m_countMobsEnd, 0);  // a new round began
    for (auto& e : trace.of_kind("active"))
        EXPECT_NE(e.value("object", ""), "Game/Levels/4") << "the level was hidden on the way";
}

TEST_F(ViewTest, FacadeButtonsPlayTheClickAndStartNoFade) {
    for (auto b : {Button::goQuit, Button::goQiro, Button::goGoogle}) {
        // Cleared for each button, so the list must hold exactly one click and not those of the
        // buttons before.
        trace.events.clear();
        C_Events::SendButtonClick(b);
        EXPECT_EQ(sounds(), (std::vector<std::string>{"Audio/0_but"})) << static_cast<int>(b);
        EXPECT_FALSE(fader->active_self());
        EXPECT_TRUE(menu->active_self());
    }
}

TEST_F(ViewTest, AdmobAndUnknownButtonsDoNothing) {
    log.lines.clear();
    // 42 is not one of the button values; the cast sends it through the same path as a real click.
    for (auto b : {Button::admob, static_cast<Button>(42)}) C_Events::SendButtonClick(b);
    EXPECT_TRUE(log.lines.empty());
    h.frames(20);
    EXPECT_TRUE(sounds().empty());
    EXPECT_FALSE(fader->active_self());
    EXPECT_TRUE(menu->active_self());
}

TEST_F(ViewTest, ASwitchToFinishOrNoneOnlyHidesThePanel) {
    enter_level(0);
    for (auto s : {Scena::finish, Scena::none}) {
        panel->set_active(true);
        // Calls the handler directly, without a fade, so only its own effect on the panel, the
        // menu and the level is seen.
        view->OnNextScena(s);
        EXPECT_FALSE(panel->active_self());
        EXPECT_FALSE(menu->active_self());
        EXPECT_TRUE(level(0)->active_self());
    }
}

class ViewFewLevelsTest : public ViewTest {
  protected:
    void SetUp() override { build({"0", "1", "2"}); }
};

TEST_F(ViewFewLevelsTest, AButtonForALevelTheSceneLacksChangesNothing) {
    // Selects a level other than the default 0, so that both a reset and a change to 5 would show
    // up after the throw.
    C_Locas::f_SetLocaActive(1);
    EXPECT_THROW(C_Events::SendButtonClick(Button::goLev_5), std::runtime_error);
    EXPECT_EQ(C_Locas::m_locaSel, 1);
    EXPECT_FALSE(fader->active_self());
    h.frames(30);
    EXPECT_TRUE(menu->active_self());
}

// A level named with something other than its number stops start-up at the level registry: the menu is up
// and the handlers are in, but the mob pool and the sounds are left alone.
class ViewBadLevelTest : public ViewTest, public ::testing::WithParamInterface<const char*> {
  protected:
    // Left empty on purpose: the test has to fill the mob list and count the handlers before the
    // scene starts, so it calls `build` itself.
    void SetUp() override {}
};

TEST_P(ViewBadLevelTest, StopsTheLaterStartUpSteps) {
    C_Mobs::mm_mobs.assign(3, nullptr);  // the pool's f_Init would rebuild this for a scene without mobs
    // Taken before the build, so the check for one more handler proves that the view subscribed
    // before start-up stopped.
    const auto handlers = C_Events::E_ButtonClick.size();
    build({"0", "1", GetParam()});
    EXPECT_TRUE(log.has(LogLevel::error, std::string("Levels/") + GetParam()));
    EXPECT_TRUE(menu->active_self());
    EXPECT_EQ(C_Events::E_ButtonClick.size(), handlers + 1);
    EXPECT_EQ(C_Mobs::mm_mobs.size(), 3u);
    EXPECT_EQ(C_Audio::au_sound, nullptr);
    // `TearDown` does not touch this list, so the three null entries would otherwise reach the
    // next test.
    C_Mobs::mm_mobs.clear();
}

// One name is no number at all, the other is a number that does not fit a scene of three levels.
// The suffix keeps the case names readable, as in `level_named_x`.
INSTANTIATE_TEST_SUITE_P(Names, ViewBadLevelTest, ::testing::Values("x", "9"),
                         [](const auto& info) { return std::string("level_named_") + info.param; });

}  // namespace
