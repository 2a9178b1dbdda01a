// SPDX-License-Identifier: MIT
// What a round shows the player around the move, in the shipped scene: the selection ring and the drag ghost,
// the flash over a gate that refuses the mob, the burst and sound where a mob arrives, the bar with the time
// and the count, the panel's sound, dim and centred digits, and the hint that steps aside when the player
// presses. Each is checked in the trace, at the frame it belongs to.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ads/facade/QiroManager.hpp"
#include "ads/register_ads.hpp"
#include "engine/app/prefs.hpp"
#include "engine/app/resources.hpp"
#include "engine/core/app_pause.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/scene_io/loader.hpp"
#include "engine/scene_io/registry.hpp"
#include "game/audio/C_Audio.hpp"
#include "game/play/C_Finger.hpp"
#include "game/play/C_Finish.hpp"
#include "game/play/C_Mob.hpp"
#include "game/play/C_Mobs.hpp"
#include "game/play/C_Pause.hpp"
#include "game/play/C_PointEnd.hpp"
#include "game/register_game.hpp"
#include "game/shell/C_Events.hpp"
#include "game/shell/C_Locas.hpp"
#include "game/shell/C_View.hpp"
#include "sdk/java/support_library.hpp"
#include "sdk/mobile_ads/mobile_ads.hpp"
#include "sdk/mobile_ads/simulation.hpp"
#include "tests/game/shell/shell_harness.hpp"
#include "tests/game/shell/shipped_scene.hpp"

namespace {

using shell_test::Harness;

class FeedbackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(shell_test::load_shipped_scene(h));
        h.frames(2);
    }
    void TearDown() override { shell_test::clear_shipped_scene(); }

    // Level k's round, its first wave waiting.
    void enter(int k) {
        h.frame(Harness::press(h.scene.find("goLev_" + std::to_string(k))->transform().position()));
        h.frames(150);
        ASSERT_TRUE(C_Mobs::f_isRoundShown());
    }
    C_Mob* waiting() const {
        for (C_Mob* m : C_Mobs::mm_mobs)
            if (m->f_isWaitMoving()) return m;
        return nullptr;
    }
    C_PointEnd* gate(const C_Mob& mob, bool matching) const {
        for (C_PointEnd* g : C_Locas::f_GetLocaActive()->mmh_pointEnd)
            if ((g->m_idMob == mob.m_idMob) == matching) return g;
        return nullptr;
    }
    engine::Vec3 at(const C_Mob& m) const { return m.mh_trans->position(); }
    engine::Vec3 at(const C_PointEnd& g) const { return g.transform().position(); }

    // Frames of the trace lines since `from` that match; `field` names the object or clip.
    std::vector<int> frames_of(size_t from, const char* kind, const std::string& what,
                               bool active = true) const {
        std::vector<int> out;
        for (size_t i = from; i < trace.events.size(); ++i) {
            const auto& e = trace.events[i];
            if (e.value("kind", "") != kind) continue;
            if (std::string(kind) == "sound" && e.value("clip", "") == what) out.push_back(e["frame"]);
            if (std::string(kind) == "active" && e.value("object", "") == what &&
                e.value("active", false) == active)
                out.push_back(e["frame"]);
        }
        return out;
    }
    int frame_now() const { return trace.events.empty() ? 0 : trace.events.back().value("frame", 0); }
    bool shown(const char* path) const { return h.scene.find_path(path)->active_in_hierarchy(); }

    shell_test::LogLines log;
    shell_test::TraceLines trace;
    Harness h;
};

TEST_F(FeedbackTest, SelectionRingMissFlashAndArrivalBurst) {
    enter(4);
    C_Mob* mob = waiting();
    ASSERT_NE(mob, nullptr);
    C_PointEnd* wrong = gate(*mob, false);
    C_PointEnd* right = gate(*mob, true);
    ASSERT_TRUE(wrong && right);

    size_t mark = trace.events.size();
    h.frame(Harness::press(at(*mob)));
    EXPECT_EQ(frames_of(mark, "active", "Cues/mark").size(), 1u)
        << "the ring shows in the frame of the press";
    EXPECT_TRUE(shown("Cues/mark"));
    // At the mob's feet: under its middle, within the lower half of its drawing.
    const engine::Vec3 ring = h.scene.find_path("Cues/mark")->transform().position();
    const float half = mob->mh_spRenIcon->sprite()->world_size().y / 2;
    EXPECT_NEAR(ring.x, at(*mob).x, 1e-4);
    EXPECT_LT(ring.y, at(*mob).y);
    EXPECT_GE(ring.y, at(*mob).y - half);
    h.frame(Harness::release(at(*mob)));

    // A tap on a gate that refuses the mob: the miss sound, then the flash blinks and goes.
    size_t miss = trace.events.size();
    h.frame(Harness::press(at(*wrong)));
    h.frame(Harness::release(at(*wrong)));
    auto missed = frames_of(miss, "sound", "Audio/3_miss");
    auto flashed = frames_of(miss, "active", "Cues/flash_0");
    ASSERT_EQ(missed.size(), 1u);
    ASSERT_EQ(flashed.size(), 1u);
    EXPECT_EQ(flashed[0], missed[0]);
    h.frames(20);
    EXPECT_FALSE(shown("Cues/flash_0"));
    EXPECT_EQ(frames_of(miss, "active", "Cues/flash_0").size(), 2u) << "on, off and on again";
    EXPECT_TRUE(shown("Cues/mark")) << "a miss keeps the selection";

    // Sent off: the ring goes at once; at the end of its path the mob's burst and sound come together.
    size_t sent = trace.events.size();
    h.frame(Harness::press(at(*right)));
    h.frame(Harness::release(at(*right)));
    EXPECT_FALSE(shown("Cues/mark"));
    int frames = 0;
    while (mob->object().active_self() && ++frames < 1200) h.frame();
    ASSERT_FALSE(mob->object().active_self());
    const int left = frame_now();
    auto arrived = frames_of(sent, "sound", "Audio/4_mobFin");
    auto burst = frames_of(sent, "active", "Cues/burst_0");
    ASSERT_EQ(arrived.size(), 1u);
    ASSERT_EQ(burst.size(), 1u);
    EXPECT_EQ(arrived[0], left);
    EXPECT_EQ(burst[0], left);
    EXPECT_NEAR(h.scene.find_path("Cues/burst_0")->transform().position().x, at(*right).x, 0.05);
    h.frames(30);
    EXPECT_FALSE(shown("Cues/burst_0"));
    EXPECT_EQ(log.count(engine::LogLevel::error), 0) << (log.lines.empty() ? "" : log.lines.back().second);
}

TEST_F(FeedbackTest, AGhostFollowsAFingerDraggingTheSelectedMobAndGoesOnRelease) {
    enter(2);
    C_Mob* mob = waiting();
    ASSERT_NE(mob, nullptr);
    const engine::Vec3 from = at(*mob);
    h.frame(Harness::press(from));
    h.frame(Harness::pointer(from, false, true, false));
    EXPECT_FALSE(shown("Cues/ghost")) << "not before the finger moves";
    const engine::Vec3 to{from.x + 0.8f, from.y - 1.1f, from.z};
    h.frame(Harness::pointer(to, false, true, false));
    ASSERT_TRUE(shown("Cues/ghost"));
    const engine::Vec3 ghost = h.scene.find_path("Cues/ghost")->transform().position();
    EXPECT_NEAR(ghost.x, to.x, 1e-3);
    EXPECT_NEAR(ghost.y, to.y, 1e-3);
    EXPECT_EQ(h.scene.find_path("Cues/ghost")->get_component<engine::SpriteRenderer>()->sprite(),
              mob->mh_spRenIcon->sprite());
    h.frame(Harness::release(to));
    EXPECT_FALSE(shown("Cues/ghost"));
    // A drag that starts away from the selected mob carries nothing.
    h.frame(Harness::press({from.x + 2, from.y - 2, 0}));
    h.frame(Harness::pointer({from.x + 1, from.y - 3, 0}, false, true, false));
    EXPECT_FALSE(shown("Cues/ghost"));
    EXPECT_TRUE(shown("Cues/mark"));
}

// The pause panel's dim takes every press: no ghost is dragged over the panel, whether the drag began before
// the pause opened or the finger went down on the dim where the selected mob stands. The ring stays, and a
// drag from before the pause shows its ghost again once the round goes on under the finger still held.
TEST_F(FeedbackTest, NoGhostIsDraggedUnderThePausePanel) {
    enter(5);
    C_Mob* mob = waiting();
    ASSERT_NE(mob, nullptr);
    const engine::Vec3 from = at(*mob);
    const engine::Vec3 to{from.x + 0.8f, from.y - 1.1f, from.z};
    const engine::Vec3 further{to.x + 0.3f, to.y - 0.3f, to.z};
    for (bool pressedBefore : {true, false}) {
        SCOPED_TRACE(pressedBefore ? "drag under way when the pause opens" : "press on the dim");
        h.frame(Harness::press(from));
        if (pressedBefore) {
            h.frame(Harness::pointer(to, false, true, false));
            ASSERT_TRUE(shown("Cues/ghost"));
            C_Events::SendButtonClick(C_Enums::Button::goPause);
            ASSERT_TRUE(C_Pause::m_paused);
        } else {
            h.frame(Harness::release(from));
            C_Events::SendButtonClick(C_Enums::Button::goPause);
            ASSERT_TRUE(C_Pause::m_paused);
            h.frame(Harness::press(from));
            h.frame(Harness::pointer(to, false, true, false));
        }
        h.frame(Harness::pointer(further, false, true, false));
        EXPECT_FALSE(shown("Cues/ghost"));
        EXPECT_TRUE(shown("Cues/mark"));
        C_Events::SendButtonClick(C_Enums::Button::goResume);
        ASSERT_FALSE(C_Pause::m_paused);
        h.frame(Harness::pointer(to, false, true, false));
        EXPECT_EQ(shown("Cues/ghost"), pressedBefore);
        h.frame(Harness::release(to));
        EXPECT_FALSE(shown("Cues/ghost"));
        EXPECT_EQ(C_Mob::mc_mobSel, mob);
    }
}

// A finger that wobbles a little on the mob it pressed shows no ghost; one that has set off does.
TEST_F(FeedbackTest, TheGhostWaitsUntilTheFingerHasSetOff) {
    enter(2);
    C_Mob* mob = waiting();
    ASSERT_NE(mob, nullptr);
    const engine::Vec3 from = at(*mob);
    struct Case {
        float move;
        bool ghost;
    };
    for (const Case& c : {Case{0.2f, false}, Case{0.3f, true}}) {
        SCOPED_TRACE(c.move);
        for (const engine::Vec3 dir : {engine::Vec3{1, 0, 0}, engine::Vec3{0, -1, 0}}) {
            h.frame(Harness::press(from));
            h.frame(Harness::pointer(from + dir * c.move, false, true, false));
            EXPECT_EQ(shown("Cues/ghost"), c.ghost);
            h.frame(Harness::release(from + dir * c.move));
            EXPECT_FALSE(shown("Cues/ghost"));
        }
    }
}

// Two flashes can show at once: a third miss while both blink takes the older one, so the gate missed just
// before still blinks.
TEST_F(FeedbackTest, AThirdMissTakesTheOlderFlash) {
    enter(3);
    C_Mob* mob = waiting();
    ASSERT_NE(mob, nullptr);
    std::vector<C_PointEnd*> wrong;
    for (C_PointEnd* g : C_Locas::f_GetLocaActive()->mmh_pointEnd)
        if (g->m_idMob != mob->m_idMob) wrong.push_back(g);
    ASSERT_GE(wrong.size(), 2u);
    h.frame(Harness::press(at(*mob)));
    h.frame(Harness::release(at(*mob)));
    for (C_PointEnd* g : {wrong[0], wrong[1], wrong[0]}) {
        h.frame(Harness::press(at(*g)));
        h.frame(Harness::release(at(*g)));
    }
    std::vector<float> lit;
    for (const char* f : {"Cues/flash_0", "Cues/flash_1"})
        if (shown(f)) lit.push_back(h.scene.find_path(f)->transform().position().x);
    std::sort(lit.begin(), lit.end());
    std::vector<float> want{at(*wrong[0]).x, at(*wrong[1]).x};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(lit, want);
}

// A miss in the last frames of the fade to the menu: its flash goes with the round, not over the menu.
TEST_F(FeedbackTest, NoFlashIsLeftOverTheMenu) {
    enter(0);
    C_Mob* mob = waiting();
    ASSERT_NE(mob, nullptr);
    C_PointEnd* wrong = gate(*mob, false);
    ASSERT_NE(wrong, nullptr);
    h.frame(Harness::press(at(*mob)));
    h.frame(Harness::release(at(*mob)));
    engine::InputState back;
    back.escape_down = true;
    h.frame(back);
    int misses = 0;
    for (int i = 0; i < 300 && !shown("Menu"); ++i) {
        if (sdk::mobile_ads::Screen::fullscreen()) {
            sdk::mobile_ads::Screen::close_fullscreen();
            h.frame();
            continue;
        }
        h.frame(Harness::press(at(*wrong)));
        h.frame(Harness::release(at(*wrong)));
        ++misses;
    }
    ASSERT_TRUE(shown("Menu"));
    ASSERT_GT(misses, 0);
    for (int i = 0; i < 60; ++i) {
        h.frame();
        ASSERT_FALSE(shown("Cues/flash_0")) << "frame " << i;
        ASSERT_FALSE(shown("Cues/flash_1")) << "frame " << i;
    }
}

TEST_F(FeedbackTest, TheBarCountsDownToTheLastWaveAndCountsTheMobsSent) {
    EXPECT_FALSE(shown("Game/Hud/bar"));
    enter(1);
    ASSERT_TRUE(shown("Game/Hud/bar"));
    auto digits = [&](const char* prefix, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) {
            auto* r = h.scene.find_path("Game/Hud/bar/" + std::string(prefix) + std::to_string(i))
                          ->get_component<engine::SpriteRenderer>();
            if (r->sprite()) s += r->sprite()->path.back();
        }
        return s;
    };
    // 150 frames into the round's 34 s.
    EXPECT_EQ(digits("time_", 2), "32");
    EXPECT_EQ(digits("sent_", 3), "0");
    C_Mob* mob = waiting();
    ASSERT_NE(mob, nullptr);
    C_PointEnd* right = gate(*mob, true);
    h.frame(Harness::press(at(*mob)));
    h.frame(Harness::release(at(*right)));
    h.frame();
    EXPECT_EQ(digits("sent_", 3), "1") << "counted when sent, not only on arrival";
    EXPECT_FALSE(shown("Game/Hud/bar/last"));
    h.frames(60 * 33);
    EXPECT_EQ(digits("time_", 2), "0");
    // No more waves, but the mobs of the last one are still in play: the bar says so and how many.
    ASSERT_GT(C_Mobs::m_isPull, 0);
    EXPECT_TRUE(shown("Game/Hud/bar/last"));
    EXPECT_EQ(digits("last/left_", 2), std::to_string(C_Mobs::m_isPull));
    while (C_Mob* m = waiting()) {
        h.frame(Harness::press(at(*m)));
        h.frame(Harness::release(at(*gate(*m, true))));
        h.frame();
        EXPECT_EQ(digits("last/left_", 2), std::to_string(C_Mobs::m_isPull)) << "counts down as they leave";
    }
    int frames = 0;
    while (C_Mobs::m_isPull > 0 && ++frames < 3000) h.frame();
    h.frame();
    EXPECT_FALSE(shown("Game/Hud/bar/last")) << "gone once the last mob has left";
    shell_test::leave_round(h, 40);
    EXPECT_FALSE(shown("Game/Hud/bar"));
}

TEST_F(FeedbackTest, ThePanelSoundsDimsTheRoundAndCentresItsDigits) {
    enter(0);
    C_Finish* finish = h.scene.find_component<C_Finish>();
    struct Case {
        int result;
        std::vector<float> x;  // local x of units, tens, hundreds when shown
    };
    for (const Case& c :
         {Case{7, {0}}, Case{42, {0.35f, -0.35f}}, Case{105, {0.7f, 0, -0.7f}}, Case{3, {0}}}) {
        SCOPED_TRACE(c.result);
        size_t from = trace.events.size();
        C_Finish::m_countMobsEnd = c.result;
        finish->f_FinishShow();
        EXPECT_EQ(frames_of(from, "sound", "Audio/5_finShow").size(), 1u);
        EXPECT_TRUE(shown("Game/Finish/Panel/dim"));
        for (size_t i = 0; i < c.x.size(); ++i)
            EXPECT_NEAR(finish->mm_spRenCur[i]->transform().local_position().x, c.x[i], 1e-5) << i;
        finish->f_FinishHide();
    }
}

// A round that raises a best pops the "new best" sign over the panel's title with its sound, once the panel
// has grown in; one that raises none shows no sign. The menu shows each level's best on its button.
TEST_F(FeedbackTest, ANewBestPopsItsSignAndTheMenuShowsEachLevelsBest) {
    engine::Prefs::open({});
    engine::Prefs::set_int("res", 9);  // a store from before the level keys
    EXPECT_FALSE(shown("Menu/goLev_2/best")) << "no best yet on level 2";
    enter(2);
    C_Finish* finish = h.scene.find_component<C_Finish>();
    struct Case {
        int result;
        bool sign;
    };
    for (const Case& c : {Case{4, true}, Case{4, false}, Case{3, false}, Case{11, true}}) {
        SCOPED_TRACE(c.result);
        const size_t from = trace.events.size();
        C_Finish::m_countMobsEnd = c.result;
        finish->f_FinishShow();
        h.frames(30);
        EXPECT_FALSE(shown("Game/Finish/Panel/bg/new_best")) << "not while the panel grows";
        h.frames(40);
        EXPECT_EQ(shown("Game/Finish/Panel/bg/new_best"), c.sign);
        EXPECT_EQ(frames_of(from, "sound", "Audio/new_best").size(), c.sign ? 1u : 0u);
        finish->f_FinishHide();
        EXPECT_FALSE(shown("Game/Finish/Panel/bg/new_best"));
    }
    EXPECT_EQ(engine::Prefs::get_int("res"), 11);
    EXPECT_EQ(C_Finish::f_LevelBest(2), 11);
    shell_test::leave_round(h, 40);
    h.frame();
    EXPECT_TRUE(shown("Menu/goLev_2/best"));
    EXPECT_FALSE(shown("Menu/goLev_0/best"));
    std::string digits;
    for (int i = 0; i < 2; ++i)
        if (auto* s = h.scene.find_path("Menu/goLev_2/best/digit_" + std::to_string(i))
                          ->get_component<engine::SpriteRenderer>()
                          ->sprite())
            digits += s->path.back();
    EXPECT_EQ(digits, "11");
}

// The pause button opens the panel and the round stands still under it: no mob moves, the clock keeps its
// seconds, a tap on a mob below does nothing. SOUND turns sound off and on (kept in the prefs), RESUME goes
// on where the round stood, MENU leaves as the Back key does, with the interstitial, and ends the pause.
TEST_F(FeedbackTest, ThePausePanelHoldsTheRoundAndOffersResumeSoundAndMenu) {
    engine::Prefs::open({});
    enter(5);
    C_Mob* mob = waiting();
    ASSERT_NE(mob, nullptr);
    h.frame(Harness::press(at(*mob)));
    h.frame(Harness::release(at(*gate(*mob, true))));  // one mob walks its path
    ASSERT_GE(mob->m_status, C_Mob::m_stUp);
    auto tap = [&](const char* path) {
        engine::SceneObject* b = h.scene.find_path(path);
        ASSERT_TRUE(b && b->active_in_hierarchy()) << path;
        h.frame(Harness::press(b->transform().position()));
        h.frame(Harness::release(b->transform().position()));
        h.frames(10);  // the click comes 0.13 s after the press
    };
    ASSERT_TRUE(shown("Game/Pause/edge/goPause"));
    tap("Game/Pause/edge/goPause");
    ASSERT_TRUE(C_Pause::m_paused);
    EXPECT_TRUE(shown("Game/Pause/Panel"));
    EXPECT_FALSE(shown("Game/Pause/edge/goPause"));
    const engine::Vec3 walking = at(*mob);
    const double timeEnd = C_Mobs::m_timeEnd;
    // A waiting mob beside the panel's buttons, on its dim.
    C_Mob* other = nullptr;
    for (C_Mob* m : C_Mobs::mm_mobs)
        if (m->f_isWaitMoving() && std::abs(at(*m).x) > 1.4f) other = m;
    ASSERT_NE(other, nullptr);
    size_t from = trace.events.size();
    h.frame(Harness::press(at(*other)));
    h.frame(Harness::release(at(*other)));
    h.frames(120);
    EXPECT_EQ(C_Mob::mc_mobSel, nullptr) << "the tap went to the panel's dim, not the mob";
    EXPECT_TRUE(frames_of(from, "sound", "Audio/2_sel").empty());
    EXPECT_FLOAT_EQ(at(*mob).y, walking.y);
    EXPECT_FLOAT_EQ(at(*mob).x, walking.x);
    EXPECT_NEAR(C_Mobs::m_timeEnd - timeEnd, 122.0 / 60, 1e-3) << "the last wave waits for the pause";
    EXPECT_FALSE(shown("Game/Finger/finger"));

    tap("Game/Pause/Panel/goSound");
    EXPECT_FALSE(C_Audio::m_soundOn);
    EXPECT_EQ(engine::Prefs::get_int(C_Audio::m_keySound, -1), 0);
    from = trace.events.size();
    tap("Game/Pause/Panel/goSound");
    EXPECT_TRUE(C_Audio::m_soundOn);
    EXPECT_EQ(engine::Prefs::get_int(C_Audio::m_keySound, -1), 1);
    EXPECT_EQ(frames_of(from, "sound", "Audio/0_but").size(), 1u) << "heard once sound is on again";

    tap("Game/Pause/Panel/goResume");
    EXPECT_FALSE(C_Pause::m_paused);
    EXPECT_FALSE(shown("Game/Pause/Panel"));
    h.frames(5);
    EXPECT_NE(at(*mob).y, walking.y) << "the round goes on";
    EXPECT_TRUE(shown("Game/Pause/edge/goPause"));

    tap("Game/Pause/edge/goPause");
    ASSERT_TRUE(C_Pause::m_paused);
    from = trace.events.size();
    tap("Game/Pause/Panel/goMenu");
    bool asked = false;
    for (size_t i = from; i < trace.events.size(); ++i)
        asked |= trace.events[i].value("kind", "") == "ad" && trace.events[i].value("op", "") == "show" &&
                 trace.events[i].value("format", "") == "interstitial";
    EXPECT_TRUE(asked) << "leaving the round asks for the interstitial, as Back does";
    for (int i = 0; i < 60; ++i) {
        if (sdk::mobile_ads::Screen::fullscreen()) sdk::mobile_ads::Screen::close_fullscreen();
        h.frame();
    }
    EXPECT_TRUE(shown("Menu"));
    EXPECT_FALSE(C_Pause::m_paused);
    EXPECT_FALSE(shown("Game/Pause/Panel"));
}

// A press on the pause button just before the round closes clicks once the round is over. The finish panel
// and the pause panel are never open together, whichever comes first in that frame: a click over the open
// finish panel pauses nothing, and a pause that opens as the last mob leaves holds the finish panel back
// until RESUME.
TEST_F(FeedbackTest, ThePausePanelNeverOpensOverTheFinishPanel) {
    C_Finish* finish = h.scene.find_component<C_Finish>();
    ASSERT_NE(finish, nullptr);
    auto panel_open = [&] { return shown("Game/Finish/Panel"); };
    enter(0);
    h.frames(static_cast<int>(C_Mobs::m_roundTime * 60) + 10);  // the closing phase, the first wave waiting
    ASSERT_GT(C_Mobs::m_isPull, 0);

    // The finish panel first: the click pauses nothing.
    C_Finish::m_countMobsEnd = 3;
    finish->f_FinishShow();
    h.frame();
    C_Events::SendButtonClick(C_Enums::Button::goPause);
    h.frame();
    EXPECT_FALSE(C_Pause::m_paused);
    EXPECT_FALSE(shown("Game/Pause/Panel"));
    finish->f_FinishHide();
    h.frame();

    // The pause first, in the frame the last mob leaves (the count drops to 0 as the mob's end makes it).
    C_Events::SendButtonClick(C_Enums::Button::goPause);
    ASSERT_TRUE(C_Pause::m_paused);
    C_Mobs::m_isPull = 0;
    h.frames(30);
    EXPECT_FALSE(panel_open()) << "the round stands still under the pause panel";
    EXPECT_TRUE(shown("Game/Pause/Panel"));
    C_Events::SendButtonClick(C_Enums::Button::goResume);
    h.frame();
    EXPECT_TRUE(panel_open());
    EXPECT_FALSE(shown("Game/Pause/Panel"));
    EXPECT_FALSE(C_Pause::m_paused);
}

// A press hides the hint in whichever phase the run is: appearing, gliding, resting at the gate, fading.
TEST_F(FeedbackTest, TheHintStepsAsideAtAPressInEveryPhaseWithoutChangingItsTiming) {
    enum class Phase { appearing, gliding, resting, fading };
    for (Phase phase : {Phase::appearing, Phase::gliding, Phase::resting, Phase::fading}) {
        SCOPED_TRACE(static_cast<int>(phase));
        enter(3);
        // No press since the wave: the hint comes 5.5 s after it.
        int frames = 0;
        while (!shown("Game/Finger/finger") && ++frames < 600) h.frame();
        ASSERT_TRUE(shown("Game/Finger/finger"));
        engine::Transform& hand = h.scene.find_path("Game/Finger/finger")->transform();
        auto* sprite = h.scene.find_path("Game/Finger/finger")->get_component<engine::SpriteRenderer>();
        engine::Vec3 before = hand.position();
        auto in_phase = [&] {
            const engine::Vec3 now = hand.position();
            const bool moved = engine::distance(now, before) > 1e-6f;
            before = now;
            const float a = sprite->color().a;
            switch (phase) {
                case Phase::appearing:
                    return a > 0.3f && a < 0.9f;
                case Phase::gliding:
                    return moved;
                case Phase::resting:
                    return !moved && a >= 1 && C_Finger::m_isFinderShow && frames > 60;
                case Phase::fading:
                    return a < 0.8f && frames > 60;
            }
            return false;
        };
        frames = 0;
        while (!in_phase() && ++frames < 900) h.frame();
        ASSERT_LT(frames, 900);
        h.frame(Harness::press({0, -6, 0}));  // on nothing
        EXPECT_FALSE(shown("Game/Finger/finger")) << "hidden in the frame of the press";
        EXPECT_TRUE(C_Finger::m_isFinderShow) << "the run goes on to its end";
        frames = 0;
        while (C_Finger::m_isFinderShow && ++frames < 600) {
            h.frame();
            EXPECT_FALSE(shown("Game/Finger/finger"));
        }
        EXPECT_FALSE(C_Finger::m_isFinderShow);
        shell_test::leave_round(h, 40);
    }
}

// Once a mob walks its path, the finger shows a tap on it a second after the last press, follows it, and
// steps aside at a press; the move comes first when its hint is due; after two hurries it is not shown again.
TEST_F(FeedbackTest, TheFingerTeachesTheHurryTapUntilThePlayerHasHurriedTwice) {
    C_Mob::m_hurryCount = 0;
    enter(3);
    C_Mob* mob = waiting();
    ASSERT_NE(mob, nullptr);
    int waits = 0;
    for (C_Mob* m : C_Mobs::mm_mobs) waits += m->f_isWaitMoving();
    ASSERT_GE(waits, 3) << "one to send, one for the move's hint, one to hurry";
    h.frame(Harness::press(at(*mob)));
    h.frame(Harness::release(at(*gate(*mob, true))));
    ASSERT_GE(mob->m_status, C_Mob::m_stUp);
    const engine::SceneObject* hand = h.scene.find_path("Game/Finger/finger");
    int frames = 0;
    while (!hand->active_self() && ++frames < 200) h.frame();
    EXPECT_NEAR(frames, 61, 2) << "a second without a press while the mob walks";
    ASSERT_TRUE(C_Finger::m_isHurryShow);
    EXPECT_EQ(C_Finger::m_hurryMob, mob);
    h.frames(30);
    EXPECT_NEAR(hand->transform().position().x, at(*mob).x, 1e-4);
    EXPECT_NEAR(hand->transform().position().y, at(*mob).y, 1e-4) << "it follows the walking mob";
    h.frame(Harness::press({0, -6.3f, 0}));
    EXPECT_FALSE(hand->active_self()) << "steps aside at a press";

    // Left alone, the tap hint comes back and the move's hint, due 5.5 s after the last press, takes over.
    frames = 0;
    while (!C_Finger::m_isFinderShow && ++frames < 600) {
        h.frame();
        if (C_Finger::m_isFinderShow) {
            EXPECT_FALSE(C_Finger::m_isHurryShow);
        }
    }
    ASSERT_TRUE(C_Finger::m_isFinderShow);
    EXPECT_TRUE(hand->active_self());
    EXPECT_FALSE(C_Finger::m_isHurryShow);

    // Two hurries: the move is learned and the tap hint does not come again this run.
    for (int i = 0; i < 2; ++i) {
        C_Mob* next = waiting();
        ASSERT_NE(next, nullptr);
        h.frame(Harness::press(at(*next)));
        h.frame(Harness::release(at(*gate(*next, true))));
        h.frames(5);
        h.frame(Harness::press(at(*next)));
        EXPECT_FLOAT_EQ(next->m_speedBonus, C_Mob::m_bonus);
        h.frame(Harness::release(at(*next)));
    }
    EXPECT_EQ(C_Mob::m_hurryCount, 2);
    for (int f = 0; f < 300; ++f) {
        h.frame();
        ASSERT_FALSE(C_Finger::m_isHurryShow) << "frame " << f;
    }
}

// A full-screen ad over the round: a hint under way goes at once, none starts while the ad is up, and the
// wait for the next starts again when it has gone.
TEST_F(FeedbackTest, NoHintRunsUnderAFullScreenAd) {
    using namespace sdk::mobile_ads;
    Simulation::set_auto_viewer(true);
    Simulation::configure(nlohmann::json::parse(R"({"units": {"*": {"latency": 0.1, "show_time": 8}}})"));
    enter(3);
    InterstitialAd ad("feedback");
    ad.load_ad(AdRequest());
    int frames = 0;
    while (!shown("Game/Finger/finger") && ++frames < 600) h.frame();
    ASSERT_TRUE(shown("Game/Finger/finger"));
    ASSERT_TRUE(ad.is_loaded());
    ad.show();
    ASSERT_TRUE(Screen::fullscreen());
    // The game is paused under the ad: the hint stands still (covered by the opaque ad) and moves no more.
    auto* finger = h.scene.find_path("Game/Finger/finger");
    const engine::Vec3 at_show = finger->transform().position();
    frames = 0;
    while (Screen::fullscreen() && ++frames < 60 * 12) {
        h.frame();
        ASSERT_TRUE(engine::AppPause::paused() || !Screen::fullscreen());
        ASSERT_EQ(finger->transform().position(), at_show) << "frame " << frames << " under the ad";
    }
    ASSERT_FALSE(Screen::fullscreen());
    h.frame();
    EXPECT_FALSE(shown("Game/Finger/finger")) << "the hint under way goes once the game runs again";
    // The next hint waits its whole idle time after the ad.
    frames = 0;
    while (!shown("Game/Finger/finger") && ++frames < 600) h.frame();
    EXPECT_NEAR(frames / 60.0, C_Finger::m_idleTime, 0.05);
    Screen::reset();
    Simulation::reset();
}

// The mob entering a gate is drawn between the gate's opening and its frame.
TEST_F(FeedbackTest, GatesFrameTheMobsWalkingIntoThem) {
    int mob_order = C_Mobs::mm_mobs.at(0)->mh_spRenIcon->sort_order;
    for (C_Loca* level : C_Locas::mm_locas)
        for (C_PointEnd* g : level->mmh_pointEnd) {
            auto* frame = g->object().find_child("frame");
            ASSERT_NE(frame, nullptr) << g->object().path();
            EXPECT_GT(frame->get_component<engine::SpriteRenderer>()->sort_order, mob_order);
            EXPECT_LT(g->get_component<engine::SpriteRenderer>()->sort_order, mob_order);
            EXPECT_LT(g->mh_spRen->sort_order, mob_order);
        }
}

}  // namespace
