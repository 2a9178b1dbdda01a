// SPDX-License-Identifier: MIT
// The committed main scene: up to date with its generator, loadable, and holding what the code finds in it
// by name, tag and component at start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "ads/facade/QiroManager.hpp"
#include "ads/register_ads.hpp"
#include "engine/app/resources.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/scene_io/loader.hpp"
#include "engine/scene_io/registry.hpp"
#include "game/audio/C_Audio.hpp"
#include "game/audio/C_AudioMusic.hpp"
#include "game/play/C_Finger.hpp"
#include "game/play/C_Finish.hpp"
#include "game/play/C_Mob.hpp"
#include "game/play/C_Mobs.hpp"
#include "game/play/C_PointEnd.hpp"
#include "game/register_game.hpp"
#include "game/shell/C_BorderAuto.hpp"
#include "game/shell/C_Button.hpp"
#include "game/shell/C_Fader.hpp"
#include "game/shell/C_Game.hpp"
#include "game/shell/C_Locas.hpp"
#include "game/shell/C_Touch.hpp"
#include "game/shell/C_View.hpp"
#include "sdk/java/support_library.hpp"
#include "sdk/mobile_ads/mobile_ads.hpp"
#include "tests/game/shell/shell_harness.hpp"
#include "tests/game/shell/shipped_scene.hpp"

namespace {

const std::string kSource = MOBGATES_SOURCE_DIR;

engine::scene_io::Registry& registry() {
    shell_test::register_shipped_components();
    return engine::scene_io::Registry::global();
}

TEST(MainSceneFile, IsWhatTheGeneratorWrites) {
    const std::string cmd = "python3 '" + kSource + "/tools/scene/gen_main.py' --check";
    EXPECT_EQ(std::system(cmd.c_str()), 0)
        << "run tools/scene/gen_main.py and commit assets/scenes/main.json";
}

class MainSceneTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(shell_test::load_shipped_scene(h)); }
    void TearDown() override { shell_test::clear_shipped_scene(); }

    template <class T>
    std::vector<T*> all() const {
        return h.scene.find_components<T>(true);
    }

    shell_test::LogLines log;
    shell_test::Harness h;
};

TEST_F(MainSceneTest, HoldsOneOfEachControllerAndTheObjectsTheyLookUp) {
    EXPECT_EQ(all<C_View>().size(), 1u);
    EXPECT_EQ(all<C_Fader>().size(), 1u);
    EXPECT_EQ(all<C_Game>().size(), 1u);
    EXPECT_EQ(all<C_Mobs>().size(), 1u);
    EXPECT_EQ(all<C_Finish>().size(), 1u);
    EXPECT_EQ(all<C_Finger>().size(), 1u);
    EXPECT_EQ(all<C_Touch>().size(), 1u);
    EXPECT_EQ(all<C_AudioMusic>().size(), 1u);
    ASSERT_NE(engine::Camera::main(), nullptr);
    EXPECT_FLOAT_EQ(engine::Camera::main()->ortho_size, 6.4f);

    auto* au = h.scene.find_path("au_sound");
    ASSERT_NE(au, nullptr);
    EXPECT_NE(au->get_component<engine::AudioSource>(), nullptr);

    // The view's references are wired.
    C_View* view = all<C_View>()[0];
    EXPECT_EQ(view->mh_objMenu, h.scene.find_path("Menu"));
    EXPECT_EQ(view->mc_game, all<C_Game>()[0]);
    EXPECT_EQ(view->mc_finish, all<C_Finish>()[0]);
    EXPECT_EQ(all<C_Game>()[0]->mc_mobs, all<C_Mobs>()[0]);

    // The cover is drawn over everything else.
    C_Fader* fader = all<C_Fader>()[0];
    ASSERT_NE(fader->m_spRen, nullptr);
    for (auto* r : all<engine::SpriteRenderer>())
        if (r != fader->m_spRen) {
            EXPECT_LT(r->sort_order, fader->m_spRen->sort_order) << r->object().path();
        }
}

TEST_F(MainSceneTest, EveryButtonIsNamedAfterItsValueAndCanBeHit) {
    const auto* info = registry().find_enum(typeid(C_Enums::Button));
    ASSERT_NE(info, nullptr);
    std::map<int64_t, std::string> names;
    for (auto& [n, v] : info->values) names[v] = n;

    std::vector<std::string> found;
    for (C_Button* b : all<C_Button>()) {
        auto& o = b->object();
        EXPECT_EQ(o.name(), names[static_cast<int64_t>(b->me_button)]) << o.path();
        EXPECT_EQ(o.tag(), "b") << o.path();
        EXPECT_NE(o.get_component<engine::BoxCollider>(), nullptr) << o.path();
        EXPECT_NE(o.get_component<engine::SpriteRenderer>(), nullptr) << o.path();
        found.push_back(o.name());
    }
    for (const char* expected : {"goLev_0", "goLev_1", "goLev_2", "goLev_3", "goLev_4", "goLev_5", "goQuit",
                                 "goGoogle", "goQiro", "goMenu", "goRePlay"})
        EXPECT_NE(std::find(found.begin(), found.end(), expected), found.end()) << expected;
    for (auto* o : h.scene.objects())
        if (o->compare_tag("b")) {
            EXPECT_NE(o->get_component<C_Button>(), nullptr) << o->path();
        }
}

TEST_F(MainSceneTest, StartsInTheMenuWithEveryLevelAndMobRegisteredAndHidden) {
    h.frames(2);
    EXPECT_EQ(log.count(engine::LogLevel::error), 0) << (log.lines.empty() ? "" : log.lines.back().second);
    EXPECT_EQ(C_Fader::m_objThis, h.scene.find_path("Fader"));  // it was active at load and recorded itself
    EXPECT_TRUE(h.scene.find_path("Menu")->active_self());
    EXPECT_FALSE(h.scene.find_path("Fader")->active_self());
    ASSERT_EQ(C_Locas::mm_locas.size(), 6u);
    for (auto* l : C_Locas::mm_locas) {
        ASSERT_NE(l, nullptr);
        EXPECT_FALSE(l->object().active_self());
    }
    ASSERT_FALSE(C_Mobs::mm_mobs.empty());
    EXPECT_LE(C_Mobs::mm_mobs.size(), 8u);  // one dispatch sound per id
    for (auto* m : C_Mobs::mm_mobs) {
        ASSERT_NE(m, nullptr);
        EXPECT_FALSE(m->object().active_self());
    }
    for (auto* clip : C_Audio::mmp_clip) EXPECT_NE(clip, nullptr);
}

TEST_F(MainSceneTest, ALevelButtonLeadsIntoARoundAndTheBackKeyLeadsOut) {
    h.frame();
    auto* button = h.scene.find("goLev_3");
    ASSERT_NE(button, nullptr);
    h.frame(shell_test::Harness::press(button->transform().position()));
    h.frames(60);
    EXPECT_FALSE(h.scene.find_path("Menu")->active_self());
    EXPECT_TRUE(h.scene.find_path("Game/Levels/3")->active_self());
    int shown = 0;
    for (auto* m : C_Mobs::mm_mobs) shown += m->object().active_self();
    EXPECT_GT(shown, 0);

    engine::InputState back;
    back.escape_down = true;
    h.frame(back);
    h.frames(40);
    EXPECT_TRUE(h.scene.find_path("Menu")->active_self());
    EXPECT_FALSE(h.scene.find_path("Game/Levels/3")->active_self());
    for (auto* m : C_Mobs::mm_mobs) EXPECT_FALSE(m->object().active_self());
    EXPECT_EQ(log.count(engine::LogLevel::error), 0) << (log.lines.empty() ? "" : log.lines.back().second);
}

// What each store and quit button reaches through the ad facade, always after its click sound.
TEST_F(MainSceneTest, StoreAndQuitButtonsPlayTheClickThenReachTheFacade) {
    shell_test::TraceLines trace;
    h.frame();
    struct Case {
        const char* button;
        const char* kind;  // the trace event of the facade's action
        const char* field;
        const char* starts_with;
    };
    for (auto c :
         {Case{"goQiro", "url", "address", "https://"}, Case{"goGoogle", "url", "address", "market://"},
          Case{"goQuit", "java", "method", "AppTryQuit"}}) {
        trace.events.clear();
        h.frame(shell_test::Harness::press(h.scene.find(c.button)->transform().position()));
        h.frames(10);
        int sound = -1, action = -1;
        for (int i = 0; i < static_cast<int>(trace.events.size()); ++i) {
            const auto& e = trace.events[i];
            if (sound < 0 && e.value("kind", "") == "sound" && e.value("clip", "") == "Audio/0_but")
                sound = i;
            if (action < 0 && e.value("kind", "") == c.kind &&
                e.value(c.field, "").rfind(c.starts_with, 0) == 0)
                action = i;
        }
        EXPECT_GE(sound, 0) << c.button;
        EXPECT_GT(action, sound) << c.button;
        EXPECT_TRUE(h.scene.find_path("Menu")->active_self()) << c.button;
    }
}

// Presses at the switch of a fade: a second level button whose click comes before the switch retargets the
// fade; one whose click would come after it is dropped, and its button is at rest when the menu is shown
// again.
TEST_F(MainSceneTest, APressAtTheSwitchRetargetsOrIsDroppedAndLeavesNoMark) {
    h.frame();
    auto press = [&](const char* name) {
        h.frame(shell_test::Harness::press(h.scene.find(name)->transform().position()));
    };
    auto until_switch = [&] {
        int n = 0;
        while (h.scene.find_path("Menu")->active_self() && ++n < 200) h.frame();
        return n;
    };
    struct Case {
        int frames_after_first;  // when goLev_2 is pressed after goLev_1
        const char* shown;       // the level of the round
    };
    // The click comes 8 frames after its press, the cover is full 18 frames after the click.
    for (Case c : {Case{10, "Game/Levels/2"}, Case{21, "Game/Levels/1"}}) {
        SCOPED_TRACE(c.frames_after_first);
        press("goLev_1");
        h.frames(c.frames_after_first - 1);
        press("goLev_2");
        ASSERT_LT(until_switch(), 200);
        h.frames(40);
        EXPECT_TRUE(h.scene.find_path(c.shown)->active_self());
        EXPECT_EQ(C_Locas::m_locaSel, c.shown[12] - '0');
        h.frames(20);  // a dropped click never comes: the round stays
        EXPECT_FALSE(h.scene.find_path("Menu")->active_self());
        shell_test::leave_round(h, 60);
        ASSERT_TRUE(h.scene.find_path("Menu")->active_self());
        for (const char* b : {"goLev_1", "goLev_2"})
            EXPECT_EQ(h.scene.find(b)->transform().local_scale(), (engine::Vec3{1, 1, 1})) << b;
    }
    EXPECT_EQ(log.count(engine::LogLevel::error), 0) << (log.lines.empty() ? "" : log.lines.back().second);
}

// Leaving a round with a mob selected puts its gates' glow out; the next visit starts with none, and with
// nothing selected: a tap on a gate sends no mob off, the one of the last visit least of all.
TEST_F(MainSceneTest, LeavingARoundWithAMobSelectedLeavesNoGlowAndNoSelection) {
    shell_test::TraceLines trace;
    h.frame();
    h.frame(shell_test::Harness::press(h.scene.find("goLev_3")->transform().position()));
    h.frames(150);  // into the round, the first wave waiting
    C_Mob* waiting = nullptr;
    for (auto* m : C_Mobs::mm_mobs)
        if (m->f_isWaitMoving()) waiting = m;
    ASSERT_NE(waiting, nullptr);
    h.frame(shell_test::Harness::press(waiting->mh_trans->position()));
    h.frame(shell_test::Harness::release(waiting->mh_trans->position()));
    auto glowing = [&] {
        int n = 0;
        for (auto* g : C_Locas::mm_locas[3]->mmh_pointEnd) n += g->mh_spRenOpacity->enabled;
        return n;
    };
    ASSERT_GT(glowing(), 0);
    engine::InputState back;
    back.escape_down = true;
    h.frame(back);
    h.frames(60);
    ASSERT_TRUE(h.scene.find_path("Menu")->active_self());
    EXPECT_EQ(glowing(), 0);
    for (auto* g : C_Locas::mm_locas[3]->mmh_pointEnd) EXPECT_EQ(g->m_isOpacity, 0);
    h.frame(shell_test::Harness::press(h.scene.find("goLev_3")->transform().position()));
    h.frames(40);
    ASSERT_TRUE(h.scene.find_path("Game/Levels/3")->active_self());
    EXPECT_EQ(glowing(), 0);

    const C_Mob* old = waiting;
    const bool oldShown = old->object().active_self();
    const uint32_t oldStatus = old->m_status;
    trace.events.clear();
    for (C_PointEnd* g : C_Locas::mm_locas[3]->mmh_pointEnd) {
        h.frame(shell_test::Harness::press(g->transform().position()));
        h.frame(shell_test::Harness::release(g->transform().position()));
    }
    h.frames(5);
    EXPECT_EQ(shell_test::one_shots(trace), std::vector<std::string>{}) << "no miss, no send-off";
    EXPECT_EQ(old->object().active_self(), oldShown);
    EXPECT_EQ(old->m_status, oldStatus);
    for (C_Mob* m : C_Mobs::mm_mobs) EXPECT_LT(m->m_status, C_Mob::m_stUp) << m->object().path();
    EXPECT_EQ(glowing(), 0);
}

}  // namespace

namespace {

// `--level K` of a run without the bot: the game starts level K from the menu as its button would, with
// the level sound and the fade.
TEST(MainSceneStartLevel, IsEnteredFromTheMenuAsItsButtonWould) {
    shell_test::LogLines log;
    shell_test::TraceLines trace;
    shell_test::Harness h;
    C_View::m_startLevel = 2;
    ASSERT_TRUE(shell_test::load_shipped_scene(h));
    h.frames(40);
    C_View::m_startLevel.reset();
    EXPECT_TRUE(C_Locas::mm_locas.at(2)->object().active_self());
    EXPECT_FALSE(h.scene.find_path("Menu")->active_self());
    const auto sounds = shell_test::one_shots(trace);
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.front(), "Audio/1_goGame");
    EXPECT_EQ(log.count(engine::LogLevel::error), 0);
    shell_test::clear_shipped_scene();
}

}  // namespace
